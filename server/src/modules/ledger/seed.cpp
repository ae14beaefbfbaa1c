/*
 * Holds the reference chart of accounts and the journal list as compile-time tables, and writes
 * them through the ledger repository's insert-if-missing calls. seed_reference_chart turns each
 * chart row into a system reference account, deriving its class from the number. seed_journals
 * inserts each journal code with its label. Both can run on every start: rows already present are
 * skipped, not updated, so editing a label here does not change a database that already holds it.
 */
#include "modules/ledger/seed.hpp"

#include <array>
#include <string_view>

#include "modules/ledger/repository.hpp"

namespace tobaro::ledger {
namespace {

// One chart account as text; the class is not stored here but taken from the first digit of
// numero.
struct Row {
  // The account number, which is also the key that makes the insert skip an existing reference
  // account.
  std::string_view numero;
  // French label, stored as is.
  std::string_view libelle;
  // One of actif, passif, charge or produit, copied to Account::type.
  std::string_view type;
  // The side on which the balance normally sits, debit or credit. Contra accounts such as 28, 39
  // and 7019 carry the side opposite to the usual one for their type.
  std::string_view sens;
};

// Accounts to be confirmed by an accountant before release; the numbers the postings use are
// those of the revised SYSCOHADA chart.
constexpr std::array kChart{
    // Class 1: durable resources
    Row{"10", "Capital", "passif", "credit"},
    Row{"101", "Capital social", "passif", "credit"},
    Row{"104", "Compte de l'exploitant", "passif", "credit"},
    Row{"11", "Réserves", "passif", "credit"},
    Row{"12", "Report à nouveau", "passif", "credit"},
    Row{"13", "Résultat net de l'exercice", "passif", "credit"},
    Row{"16", "Emprunts et dettes assimilées", "passif", "credit"},
    // Class 2: fixed assets
    Row{"21", "Immobilisations incorporelles", "actif", "debit"},
    Row{"22", "Terrains", "actif", "debit"},
    Row{"23", "Bâtiments, installations techniques et agencements", "actif", "debit"},
    Row{"24", "Matériel, mobilier et actifs biologiques", "actif", "debit"},
    Row{"244", "Matériel et mobilier", "actif", "debit"},
    Row{"245", "Matériel de transport", "actif", "debit"},
    Row{"28", "Amortissements", "actif", "credit"},
    // Class 3: stocks
    Row{"31", "Marchandises", "actif", "debit"},
    Row{"311", "Marchandises en stock", "actif", "debit"},
    Row{"32", "Matières premières et fournitures liées", "actif", "debit"},
    Row{"39", "Dépréciations des stocks", "actif", "credit"},
    // Class 4: third parties
    Row{"40", "Fournisseurs et comptes rattachés", "passif", "credit"},
    Row{"401", "Fournisseurs, dettes en compte", "passif", "credit"},
    Row{"41", "Clients et comptes rattachés", "actif", "debit"},
    Row{"411", "Clients", "actif", "debit"},
    Row{"42", "Personnel", "passif", "credit"},
    Row{"422", "Personnel, rémunérations dues", "passif", "credit"},
    Row{"43", "Organismes sociaux", "passif", "credit"},
    Row{"44", "État et collectivités publiques", "passif", "credit"},
    Row{"443", "État, TVA facturée", "passif", "credit"},
    Row{"445", "État, TVA récupérable", "actif", "debit"},
    Row{"47", "Débiteurs et créditeurs divers", "actif", "debit"},
    // Class 5: treasury
    Row{"52", "Banques", "actif", "debit"},
    Row{"521", "Banques locales", "actif", "debit"},
    Row{"55", "Instruments de monnaie électronique", "actif", "debit"},
    Row{"552", "Monnaie électronique", "actif", "debit"},
    Row{"5521", "Monnaie électronique Wave", "actif", "debit"},
    Row{"5522", "Monnaie électronique Orange Money", "actif", "debit"},
    Row{"5523", "Monnaie électronique Moov Money", "actif", "debit"},
    Row{"56", "Banques, crédits de trésorerie et d'escompte", "passif", "credit"},
    Row{"57", "Caisse", "actif", "debit"},
    Row{"571", "Caisse", "actif", "debit"},
    Row{"58", "Régies d'avances, accréditifs et virements internes", "actif", "debit"},
    Row{"585", "Virements de fonds", "actif", "debit"},
    // Class 6: expenses
    Row{"60", "Achats et variations de stocks", "charge", "debit"},
    Row{"601", "Achats de marchandises", "charge", "debit"},
    Row{"603", "Variations des stocks de biens achetés", "charge", "debit"},
    Row{"6031", "Variations des stocks de marchandises", "charge", "debit"},
    Row{"605", "Autres achats", "charge", "debit"},
    Row{"6052", "Fournitures non stockables, eau et électricité", "charge", "debit"},
    Row{"61", "Transports", "charge", "debit"},
    Row{"618", "Autres frais de transport", "charge", "debit"},
    Row{"62", "Services extérieurs", "charge", "debit"},
    Row{"622", "Locations et charges locatives", "charge", "debit"},
    Row{"63", "Autres services extérieurs", "charge", "debit"},
    Row{"64", "Impôts et taxes", "charge", "debit"},
    Row{"65", "Autres charges", "charge", "debit"},
    Row{"658", "Charges diverses", "charge", "debit"},
    Row{"66", "Charges de personnel", "charge", "debit"},
    Row{"661", "Rémunérations directes versées au personnel", "charge", "debit"},
    Row{"67", "Frais financiers et charges assimilées", "charge", "debit"},
    Row{"68", "Dotations aux amortissements", "charge", "debit"},
    // Class 7: income
    Row{"70", "Ventes", "produit", "credit"},
    Row{"701", "Ventes de marchandises", "produit", "credit"},
    Row{"7018", "Suppléments facturés sur ventes de marchandises", "produit", "credit"},
    Row{"7019", "Rabais, remises et ristournes accordés", "produit", "debit"},
    Row{"707", "Produits accessoires", "produit", "credit"},
    Row{"75", "Autres produits", "produit", "credit"},
    Row{"758", "Produits divers", "produit", "credit"},
    Row{"77", "Revenus financiers et produits assimilés", "produit", "credit"},
    // Class 8: outside ordinary activities
    Row{"81", "Valeurs comptables des cessions d'immobilisations", "charge", "debit"},
    Row{"82", "Produits des cessions d'immobilisations", "produit", "credit"},
    Row{"83", "Charges hors activités ordinaires", "charge", "debit"},
    Row{"84", "Produits hors activités ordinaires", "produit", "credit"},
    Row{"89", "Impôts sur le résultat", "charge", "debit"},
};

// Journal codes with their labels. post_entry finds journals by code, so once seeded these are
// codes an Entry::journal_code can name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kJournals{{
    {"VT", "Ventes"},
    {"AC", "Achats"},
    {"CA", "Caisse"},
    {"BQ", "Banque"},
    {"MM", "Monnaie électronique"},
    {"OD", "Opérations diverses"},
    {"AN", "À-nouveaux"},
}};

}  // namespace

// Inserts reference accounts in table order, class headings before their sub-accounts; a number
// already present in the reference chart is skipped.
void seed_reference_chart(db::Connection& c) {
  // Runs on the caller's connection; each row is its own statement, with no transaction opened
  // here.
  for (const Row& row : kChart) {
    // classe comes from the first character: "5521" gives '5' - '0' = 5, and "101" gives 1. Every
    // numero in the table is non-empty and starts with a digit, so front() is defined.
    insert_reference_account_if_missing(c, Account{.numero = std::string(row.numero),
                                                   .libelle = std::string(row.libelle),
                                                   .classe = row.numero.front() - '0',
                                                   .type = std::string(row.type),
                                                   .sens_normal = std::string(row.sens),
                                                   .is_system = true});
  }
}

// Inserts the seven journals; an existing code leaves its row as is.
void seed_journals(db::Connection& c) {
  for (const auto& [code, libelle] : kJournals) insert_journal_if_missing(c, code, libelle);
}

}  // namespace tobaro::ledger
