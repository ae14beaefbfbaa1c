/*
 * Holds the whole schema as one constant array of steps in version order; each step carries SQLite
 * text that the PostgreSQL backend translates, and step 13 also carries a PostgreSQL replacement
 * for its triggers and CHECK change. schema_migrations hands the array to migrate, which applies
 * the steps not yet recorded and rejects any list whose versions do not strictly increase. The
 * tables share conventions: INTEGER PRIMARY KEY ids, instants defaulted through strftime with
 * milliseconds and a trailing Z, 0/1 flags held by CHECK, soft deletion through deleted_at with
 * partial unique indexes that ignore deleted rows, and per-shop idempotency keys unique only where
 * not null.
 */
#include "db/schema.hpp"

#include <array>

namespace tobaro::db {
namespace {

// New migrations go at the end with the next version number. Instants are ISO 8601 UTC text
// ("2025-03-14T09:30:00.000Z"), days "YYYY-MM-DD", money whole FCFA in INTEGER columns.
constexpr std::array kMigrations{
    Migration{1, "settings", R"sql(
CREATE TABLE settings (
  key        TEXT PRIMARY KEY,
  value      TEXT NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
)sql"},
    Migration{2, "accounts, natures, shops, users and tokens", R"sql(
CREATE TABLE accounts (
  id         INTEGER PRIMARY KEY,
  name       TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

-- Built-in natures have no account and are shared; an owner's own natures belong to its account.
CREATE TABLE natures (
  id          INTEGER PRIMARY KEY,
  account_id  INTEGER REFERENCES accounts(id),
  name        TEXT NOT NULL,
  slug        TEXT NOT NULL UNIQUE,
  description TEXT NOT NULL DEFAULT '',
  is_active   INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  config      TEXT NOT NULL DEFAULT '{}',
  is_builtin  INTEGER NOT NULL DEFAULT 0 CHECK (is_builtin IN (0, 1)),
  created_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE TABLE boutiques (
  id                    INTEGER PRIMARY KEY,
  account_id            INTEGER NOT NULL REFERENCES accounts(id),
  nature_id             INTEGER NOT NULL REFERENCES natures(id),
  nom                   TEXT NOT NULL,
  adresse               TEXT NOT NULL DEFAULT '',
  telephone             TEXT NOT NULL DEFAULT '',
  email                 TEXT NOT NULL DEFAULT '',
  logo                  TEXT NOT NULL DEFAULT '',
  format_facture        TEXT NOT NULL DEFAULT 'A4',
  devise                TEXT NOT NULL DEFAULT 'FCFA',
  couleur_principale    TEXT NOT NULL DEFAULT '#6b3afd',
  couleur_secondaire    TEXT NOT NULL DEFAULT '#10b981',
  description_facture   TEXT NOT NULL DEFAULT 'Commerce Général & Vente au détail',
  description_bordereau TEXT NOT NULL DEFAULT 'BORDEREAU COMMERCIAL',
  description_recu      TEXT NOT NULL DEFAULT 'REÇU DE PAIEMENT',
  footer_facture        TEXT NOT NULL
    DEFAULT 'Aucun échange ne sera accepté sans ce ticket de caisse original.',
  footer_bordereau      TEXT NOT NULL
    DEFAULT 'Ce document est la propriété de l''établissement jusqu''au règlement intégral.',
  footer_recu           TEXT NOT NULL
    DEFAULT 'Merci pour votre confiance. Ce reçu fait foi de paiement.',
  description           TEXT NOT NULL DEFAULT '',
  nif                   TEXT,
  rccm                  TEXT,
  is_active             INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  is_parent             INTEGER NOT NULL DEFAULT 0 CHECK (is_parent IN (0, 1)),
  time_zone             TEXT NOT NULL DEFAULT 'UTC',
  created_at            TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at            TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  deleted_at            TEXT
);
CREATE INDEX boutiques_account ON boutiques(account_id);
CREATE INDEX boutiques_nature ON boutiques(nature_id);

-- E-mails are stored trimmed and in lower case: they are login names, unique over the service.
CREATE TABLE users (
  id                INTEGER PRIMARY KEY,
  account_id        INTEGER NOT NULL REFERENCES accounts(id),
  name              TEXT NOT NULL,
  email             TEXT NOT NULL,
  password_hash     TEXT NOT NULL,
  role              TEXT NOT NULL
    CHECK (role IN ('admin', 'admin1', 'gestionnaire', 'comptable', 'vendeur')),
  boutique_id       INTEGER REFERENCES boutiques(id),
  can_reappro       INTEGER NOT NULL DEFAULT 0 CHECK (can_reappro IN (0, 1)),
  can_change_prices INTEGER NOT NULL DEFAULT 0 CHECK (can_change_prices IN (0, 1)),
  can_view_ca       INTEGER NOT NULL DEFAULT 0 CHECK (can_view_ca IN (0, 1)),
  can_view_margins  INTEGER NOT NULL DEFAULT 0 CHECK (can_view_margins IN (0, 1)),
  is_active         INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  telephone         TEXT,
  created_at        TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at        TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  deleted_at        TEXT,
  -- Everyone but the owner works in exactly one shop.
  CHECK (role = 'admin' OR boutique_id IS NOT NULL)
);
CREATE UNIQUE INDEX users_email ON users(email) WHERE deleted_at IS NULL;
CREATE UNIQUE INDEX users_one_owner_per_account ON users(account_id)
  WHERE role = 'admin' AND deleted_at IS NULL;
CREATE INDEX users_boutique ON users(boutique_id);

-- Only a hash of each token is kept: a copy of the database does not open sessions.
CREATE TABLE access_tokens (
  id           INTEGER PRIMARY KEY,
  user_id      INTEGER NOT NULL REFERENCES users(id),
  token_hash   TEXT NOT NULL UNIQUE,
  platform     TEXT,
  created_at   TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  last_used_at INTEGER NOT NULL,  -- Unix seconds, for the idle expiry
  revoked_at   TEXT
);
CREATE INDEX access_tokens_user ON access_tokens(user_id);
)sql"},
    Migration{3, "fiscal years", R"sql(
CREATE TABLE annees_vente (
  id          INTEGER PRIMARY KEY,
  boutique_id INTEGER NOT NULL REFERENCES boutiques(id),
  annee       INTEGER NOT NULL CHECK (annee BETWEEN 2000 AND 2100),
  is_active   INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  created_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  UNIQUE (boutique_id, annee)
);
)sql"},
    Migration{4, "ledger", R"sql(
-- Reference accounts have no shop; a shop's own sub-accounts carry its id.
CREATE TABLE comptes (
  id          INTEGER PRIMARY KEY,
  boutique_id INTEGER REFERENCES boutiques(id),
  numero      TEXT NOT NULL,
  libelle     TEXT NOT NULL,
  classe      INTEGER NOT NULL CHECK (classe BETWEEN 1 AND 8),
  type        TEXT NOT NULL CHECK (type IN ('actif', 'passif', 'charge', 'produit')),
  sens_normal TEXT NOT NULL CHECK (sens_normal IN ('debit', 'credit')),
  is_system   INTEGER NOT NULL DEFAULT 0 CHECK (is_system IN (0, 1)),
  created_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE UNIQUE INDEX comptes_reference_numero ON comptes(numero) WHERE boutique_id IS NULL;
CREATE UNIQUE INDEX comptes_shop_numero ON comptes(boutique_id, numero)
  WHERE boutique_id IS NOT NULL;

CREATE TABLE journaux (
  id      INTEGER PRIMARY KEY,
  code    TEXT NOT NULL UNIQUE,
  libelle TEXT NOT NULL
);

CREATE TABLE ecritures (
  id            INTEGER PRIMARY KEY,
  boutique_id   INTEGER NOT NULL REFERENCES boutiques(id),
  journal_id    INTEGER NOT NULL REFERENCES journaux(id),
  numero_piece  TEXT NOT NULL,
  libelle       TEXT NOT NULL,
  date_ecriture TEXT NOT NULL,
  source_type   TEXT,
  source_id     INTEGER,
  user_id       INTEGER REFERENCES users(id),
  created_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  UNIQUE (boutique_id, numero_piece)
);
CREATE INDEX ecritures_shop_date ON ecritures(boutique_id, date_ecriture);
CREATE INDEX ecritures_source ON ecritures(source_type, source_id);

-- One side per line, amounts in whole FCFA.
CREATE TABLE ecriture_lignes (
  id          INTEGER PRIMARY KEY,
  ecriture_id INTEGER NOT NULL REFERENCES ecritures(id),
  compte_id   INTEGER NOT NULL REFERENCES comptes(id),
  libelle     TEXT NOT NULL,
  debit       INTEGER NOT NULL DEFAULT 0 CHECK (debit >= 0),
  credit      INTEGER NOT NULL DEFAULT 0 CHECK (credit >= 0),
  -- Exactly one side (the form both databases accept).
  CHECK ((debit > 0 AND credit = 0) OR (debit = 0 AND credit > 0))
);
CREATE INDEX ecriture_lignes_ecriture ON ecriture_lignes(ecriture_id);
CREATE INDEX ecriture_lignes_compte ON ecriture_lignes(compte_id);

-- Voucher numbers run per shop, journal and year.
CREATE TABLE piece_sequences (
  boutique_id INTEGER NOT NULL REFERENCES boutiques(id),
  journal_id  INTEGER NOT NULL REFERENCES journaux(id),
  annee       INTEGER NOT NULL,
  last_value  INTEGER NOT NULL,
  PRIMARY KEY (boutique_id, journal_id, annee)
);
)sql"},
    Migration{5, "catalogue and stock", R"sql(
-- Each shop has its own categories; "Général" (is_general) is created with the shop, takes
-- products whose category is unknown, and cannot be deleted. `nom_cle` is the name folded
-- for comparison, so that two live categories cannot differ only by case.
CREATE TABLE categories (
  id          INTEGER PRIMARY KEY,
  boutique_id INTEGER NOT NULL REFERENCES boutiques(id),
  nom         TEXT NOT NULL,
  nom_cle     TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  is_general  INTEGER NOT NULL DEFAULT 0 CHECK (is_general IN (0, 1)),
  offline_id  TEXT,
  created_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  deleted_at  TEXT
);
CREATE UNIQUE INDEX categories_shop_name ON categories(boutique_id, nom_cle)
  WHERE deleted_at IS NULL;
CREATE UNIQUE INDEX categories_shop_general ON categories(boutique_id) WHERE is_general = 1;
CREATE UNIQUE INDEX categories_shop_offline ON categories(boutique_id, offline_id)
  WHERE offline_id IS NOT NULL;

INSERT INTO categories (boutique_id, nom, nom_cle, is_general)
  SELECT id, 'Général', 'général', 1 FROM boutiques;

-- Selling and purchase prices live on the stock row; the product keeps the retail and
-- wholesale prices. `image` is the picture's path under the public storage directory.
-- `nom_cle` and `reference_cle` are folded for matching the same product across shops.
CREATE TABLE produits (
  id            INTEGER PRIMARY KEY,
  boutique_id   INTEGER NOT NULL REFERENCES boutiques(id),
  categorie_id  INTEGER NOT NULL REFERENCES categories(id),
  nom           TEXT NOT NULL,
  nom_cle       TEXT NOT NULL,
  reference     TEXT NOT NULL DEFAULT '',
  reference_cle TEXT NOT NULL DEFAULT '',
  code_barre    TEXT,
  description   TEXT NOT NULL DEFAULT '',
  prix_detail   INTEGER NOT NULL DEFAULT 0 CHECK (prix_detail >= 0),
  prix_master   INTEGER NOT NULL DEFAULT 0 CHECK (prix_master >= 0),
  image         TEXT,
  config        TEXT,
  date_achat    TEXT,
  offline_id    TEXT,
  created_by    INTEGER REFERENCES users(id),
  created_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  deleted_at    TEXT
);
CREATE INDEX produits_shop ON produits(boutique_id, deleted_at);
CREATE INDEX produits_category ON produits(categorie_id);
CREATE INDEX produits_shop_reference ON produits(boutique_id, reference_cle);
CREATE INDEX produits_shop_name ON produits(boutique_id, nom_cle);
CREATE UNIQUE INDEX produits_shop_offline ON produits(boutique_id, offline_id)
  WHERE offline_id IS NOT NULL;

-- One stock row per product, keyed by the product (its id is the stock's id), so that the
-- catalogue reaches it in one lookup. Quantities are thousandths of the nature's unit (metres
-- and litres may be fractional); they may go negative after sales recorded offline.
CREATE TABLE stocks (
  produit_id               INTEGER PRIMARY KEY REFERENCES produits(id),
  boutique_id              INTEGER NOT NULL REFERENCES boutiques(id),
  quantite_milliemes       INTEGER NOT NULL DEFAULT 0,
  prix_vente               INTEGER NOT NULL DEFAULT 0 CHECK (prix_vente >= 0),
  prix_achat               INTEGER NOT NULL DEFAULT 0 CHECK (prix_achat >= 0),
  date_reapprovisionnement TEXT,
  description              TEXT NOT NULL DEFAULT '',
  updated_at               TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

-- Replenishments group the lines received together; the purchase entry points to them.
CREATE TABLE reapprovisionnements (
  id           INTEGER PRIMARY KEY,
  boutique_id  INTEGER NOT NULL REFERENCES boutiques(id),
  user_id      INTEGER REFERENCES users(id),
  date         TEXT NOT NULL,
  valeur_achat INTEGER NOT NULL DEFAULT 0,
  created_at   TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

-- Every change of a stock quantity, written in the same transaction as the change.
-- `quantite_milliemes` is the size of the change (never negative); `type` gives its direction.
-- On `vente` and `retour` lines `prix_vente` is the unit price actually charged; returns and
-- cancellations bring goods back as `retour`, so that sales less returns is what sold.
CREATE TABLE mouvements_stock (
  id                 INTEGER PRIMARY KEY,
  boutique_id        INTEGER NOT NULL REFERENCES boutiques(id),
  produit_id         INTEGER NOT NULL REFERENCES produits(id),
  type               TEXT NOT NULL CHECK (type IN ('ajout', 'retrait', 'vente', 'retour')),
  quantite_milliemes INTEGER NOT NULL CHECK (quantite_milliemes >= 0),
  date               TEXT NOT NULL,
  description        TEXT NOT NULL DEFAULT '',
  prix_vente         INTEGER NOT NULL DEFAULT 0,
  prix_achat         INTEGER NOT NULL DEFAULT 0,
  user_id            INTEGER REFERENCES users(id),
  source_type        TEXT NOT NULL,
  source_id          INTEGER,
  motif              TEXT,
  note               TEXT,
  created_at         TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX mouvements_stock_product ON mouvements_stock(produit_id, id);
CREATE INDEX mouvements_stock_shop_date ON mouvements_stock(boutique_id, date);
CREATE INDEX mouvements_stock_shop_type ON mouvements_stock(boutique_id, type, produit_id);
)sql"},
    Migration{6, "customers, sales and invoices", R"sql(
-- `telephone_cle` keeps the digits of the phone only, so that one customer is found however
-- the number was typed.
CREATE TABLE clients (
  id             INTEGER PRIMARY KEY,
  boutique_id    INTEGER NOT NULL REFERENCES boutiques(id),
  nom            TEXT NOT NULL,
  telephone      TEXT,
  telephone_cle  TEXT,
  email          TEXT,
  adresse        TEXT,
  plafond_credit INTEGER,
  created_at     TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at     TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE UNIQUE INDEX clients_shop_phone ON clients(boutique_id, telephone_cle)
  WHERE telephone_cle IS NOT NULL;

-- Sales and proformas. Amounts are the service's own figures, recomputed from the lines;
-- `ecart_client` keeps how far a synchronised record's own total was from them.
CREATE TABLE ventes (
  id                   INTEGER PRIMARY KEY,
  boutique_id          INTEGER NOT NULL REFERENCES boutiques(id),
  user_id              INTEGER REFERENCES users(id),
  client_id            INTEGER REFERENCES clients(id),
  client_nom           TEXT NOT NULL,
  client_numero        TEXT NOT NULL DEFAULT '',
  adresse              TEXT NOT NULL DEFAULT '',
  date_vente           TEXT NOT NULL,
  montant_total        INTEGER NOT NULL CHECK (montant_total >= 0),
  remise               INTEGER NOT NULL DEFAULT 0 CHECK (remise >= 0),
  surplus              INTEGER NOT NULL DEFAULT 0 CHECK (surplus >= 0),
  type_paiement        TEXT NOT NULL CHECK (type_paiement IN ('contant', 'credit', 'proforma')),
  moyen_paiement       TEXT,
  montant_recu         INTEGER NOT NULL DEFAULT 0,
  monnaie_rendue       INTEGER NOT NULL DEFAULT 0,
  montant_avance       INTEGER NOT NULL DEFAULT 0 CHECK (montant_avance >= 0),
  montant_restant      INTEGER NOT NULL DEFAULT 0 CHECK (montant_restant >= 0),
  statut               TEXT NOT NULL CHECK (statut IN ('payee', 'credit', 'proforma', 'annulee')),
  date_echeance        TEXT,
  is_proforma          INTEGER NOT NULL DEFAULT 0 CHECK (is_proforma IN (0, 1)),
  offline_id           TEXT,
  created_offline_at   TEXT,
  ecart_client         INTEGER NOT NULL DEFAULT 0,
  created_at           TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at           TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX ventes_shop_date ON ventes(boutique_id, date_vente);
CREATE INDEX ventes_client ON ventes(client_id);
CREATE UNIQUE INDEX ventes_shop_offline ON ventes(boutique_id, offline_id)
  WHERE offline_id IS NOT NULL;

-- `prix_achat` is the cost in force when sold, for margins; `quantite_milliemes` as stocks.
CREATE TABLE detail_ventes (
  id                 INTEGER PRIMARY KEY,
  vente_id           INTEGER NOT NULL REFERENCES ventes(id),
  produit_id         INTEGER NOT NULL REFERENCES produits(id),
  nom_produit        TEXT NOT NULL,
  quantite_milliemes INTEGER NOT NULL CHECK (quantite_milliemes > 0),
  quantite_initiale  INTEGER NOT NULL,
  prix_base          INTEGER NOT NULL CHECK (prix_base >= 0),
  surplus_unitaire   INTEGER NOT NULL DEFAULT 0 CHECK (surplus_unitaire >= 0),
  prix_unitaire      INTEGER NOT NULL CHECK (prix_unitaire >= 0),
  surplus            INTEGER NOT NULL DEFAULT 0,
  remise             INTEGER NOT NULL DEFAULT 0,
  montant_total      INTEGER NOT NULL,
  prix_achat         INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX detail_ventes_vente ON detail_ventes(vente_id);
CREATE INDEX detail_ventes_produit ON detail_ventes(produit_id);

-- One invoice per firm sale, under the sale's own id, so every route and number agrees.
CREATE TABLE factures (
  id            INTEGER PRIMARY KEY REFERENCES ventes(id),
  boutique_id   INTEGER NOT NULL REFERENCES boutiques(id),
  numero        TEXT NOT NULL,
  date_facture  TEXT NOT NULL,
  created_at    TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX factures_shop_numero ON factures(boutique_id, numero);
)sql"},
    Migration{7, "late synchronised sales and off-list prices", R"sql(
-- A device's queued sale is kept even when its year was closed meanwhile, or when its price
-- has left the list since: both are marked so that the books and the reports can show them.
ALTER TABLE ventes ADD COLUMN late_sync INTEGER NOT NULL DEFAULT 0 CHECK (late_sync IN (0, 1));
ALTER TABLE detail_ventes ADD COLUMN prix_hors_tarif INTEGER NOT NULL DEFAULT 0
  CHECK (prix_hors_tarif IN (0, 1));
-- Local numbers now carry the country code in the key, as new customers get it.
UPDATE clients SET telephone_cle = '223' || telephone_cle
WHERE length(telephone_cle) = 8 AND NOT EXISTS (
  SELECT 1 FROM clients o WHERE o.boutique_id = clients.boutique_id
    AND o.telephone_cle = '223' || clients.telephone_cle);
)sql"},
    Migration{8, "e-mails unique without regard to case", R"sql(
-- Every path stores e-mails in lower case, but a login name must stay unique even if one
-- does not: the index compares them folded. Deleted users leave it, so their address can
-- serve a new account.
DROP INDEX users_email;
CREATE UNIQUE INDEX users_email ON users(lower(email)) WHERE deleted_at IS NULL;
)sql"},
    Migration{9, "sign-in attempts counted in the database", R"sql(
-- Attempts at a password, per key (`email:` then the folded e-mail, or `ip:` then the
-- client's address), shared by every instance that serves the account. `debut` (Unix seconds) opens
-- the key's window; `echecs` counts the failures in it, attempts still in progress included
-- (`en_cours` of them), so a burst of simultaneous guesses cannot pass the limit.
CREATE TABLE connexion_echecs (
  cle       TEXT PRIMARY KEY,
  echecs    INTEGER NOT NULL CHECK (echecs >= 0),
  en_cours  INTEGER NOT NULL CHECK (en_cours >= 0),
  debut     INTEGER NOT NULL
);
-- Spent windows are swept by age.
CREATE INDEX connexion_echecs_debut ON connexion_echecs(debut);
)sql"},
    Migration{10, "stored files", R"sql(
-- Uploaded files (product pictures) live in the database, not in a folder: every instance of
-- the service sees the same files, and an account's backup carries them. `chemin` is the path
-- the records and the addresses already use ("produits/<random>.png"); names are random and
-- never reused, so a row never changes once written.
CREATE TABLE fichiers (
  chemin      TEXT PRIMARY KEY,
  boutique_id INTEGER REFERENCES boutiques(id),
  type_mime   TEXT NOT NULL,
  taille      INTEGER NOT NULL,
  contenu     BLOB NOT NULL,
  created_at  TEXT NOT NULL
);
CREATE INDEX fichiers_boutique ON fichiers(boutique_id);
)sql"},
    Migration{11, "cash movements", R"sql(
-- Money in or out of a shop's till besides the sales themselves: refunds and complements of
-- returns, refunds of cancellations, installments, expenses. `montant` is signed (> 0 into
-- the till); `date_mouvement` is the universal instant, which the cash session of a shop day
-- reads through the shop's time zone.
CREATE TABLE mouvements_caisse (
  id             INTEGER PRIMARY KEY,
  boutique_id    INTEGER NOT NULL REFERENCES boutiques(id),
  date_mouvement TEXT NOT NULL,
  montant        INTEGER NOT NULL CHECK (montant <> 0),
  moyen          TEXT NOT NULL,
  motif          TEXT NOT NULL,
  vente_id       INTEGER REFERENCES ventes(id),
  source_id      INTEGER,
  user_id        INTEGER REFERENCES users(id),
  libelle        TEXT NOT NULL DEFAULT '',
  created_at     TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX mouvements_caisse_shop_date ON mouvements_caisse(boutique_id, date_mouvement);
CREATE INDEX mouvements_caisse_vente ON mouvements_caisse(vente_id);
)sql"},
    Migration{12, "sales journal and return records", R"sql(
-- Every event that changes the money of a sale, one row each, chained per shop: `hash` is
-- SHA-256 of the previous row's hash and this row's canonical text (docs/sales-journal.md),
-- so that a row changed or removed afterwards breaks the chain from that row on. Numbers run
-- per shop from 1 without gaps; the unique index makes two writers that took the same number
-- collide, and the later one is run again.
CREATE TABLE journal_ventes (
  id             INTEGER PRIMARY KEY,
  boutique_id    INTEGER NOT NULL REFERENCES boutiques(id),
  numero         INTEGER NOT NULL CHECK (numero >= 1),
  date_evenement TEXT NOT NULL,
  evenement      TEXT NOT NULL,
  vente_id       INTEGER NOT NULL REFERENCES ventes(id),
  montant_vente  INTEGER NOT NULL,
  montant        INTEGER NOT NULL,
  hash_precedent TEXT NOT NULL,
  hash           TEXT NOT NULL,
  UNIQUE (boutique_id, numero)
);
CREATE INDEX journal_ventes_vente ON journal_ventes(vente_id);

-- Corrections and cancellations of firm sales, with the figures they replaced: the sale row
-- only holds the current ones. `cle` is the till's idempotency key: the same correction sent
-- twice is applied once.
CREATE TABLE retours_vente (
  id               INTEGER PRIMARY KEY,
  boutique_id      INTEGER NOT NULL REFERENCES boutiques(id),
  vente_id         INTEGER NOT NULL REFERENCES ventes(id),
  nature           TEXT NOT NULL CHECK (nature IN ('retour', 'annulation')),
  date_retour      TEXT NOT NULL,
  date_client      TEXT,
  user_id          INTEGER REFERENCES users(id),
  ancien_net       INTEGER NOT NULL,
  nouveau_net      INTEGER NOT NULL,
  ancienne_remise  INTEGER NOT NULL,
  nouvelle_remise  INTEGER NOT NULL,
  ancien_restant   INTEGER NOT NULL,
  nouveau_restant  INTEGER NOT NULL,
  difference       INTEGER NOT NULL,
  montant_caisse   INTEGER NOT NULL DEFAULT 0,
  moyen            TEXT,
  ecriture_id      INTEGER REFERENCES ecritures(id),
  cle              TEXT
);
CREATE INDEX retours_vente_vente ON retours_vente(vente_id);
CREATE UNIQUE INDEX retours_vente_cle ON retours_vente(boutique_id, cle) WHERE cle IS NOT NULL;

CREATE TABLE retour_lignes (
  id                 INTEGER PRIMARY KEY,
  retour_id          INTEGER NOT NULL REFERENCES retours_vente(id),
  detail_vente_id    INTEGER NOT NULL,
  produit_id         INTEGER NOT NULL,
  ancienne_quantite  INTEGER NOT NULL,
  nouvelle_quantite  INTEGER NOT NULL,
  ancien_prix        INTEGER NOT NULL,
  nouveau_prix       INTEGER NOT NULL,
  ancienne_remise    INTEGER NOT NULL,
  nouvelle_remise    INTEGER NOT NULL
);
CREATE INDEX retour_lignes_retour ON retour_lignes(retour_id);
)sql"},
    Migration{13, "sales journal append-only; returned lines may reach zero", R"sql(
CREATE TRIGGER journal_ventes_sans_modification BEFORE UPDATE ON journal_ventes
BEGIN SELECT RAISE(ABORT, 'Le journal des ventes ne peut être ni modifié ni effacé.'); END;
CREATE TRIGGER journal_ventes_sans_effacement BEFORE DELETE ON journal_ventes
BEGIN SELECT RAISE(ABORT, 'Le journal des ventes ne peut être ni modifié ni effacé.'); END;

-- A line returned whole stays on the sale at quantity 0, so the sale still shows what it
-- sold. SQLite changes a CHECK only by rebuilding the table, same columns in the same order.
CREATE TABLE detail_ventes_nouvelle (
  id                 INTEGER PRIMARY KEY,
  vente_id           INTEGER NOT NULL REFERENCES ventes(id),
  produit_id         INTEGER NOT NULL REFERENCES produits(id),
  nom_produit        TEXT NOT NULL,
  quantite_milliemes INTEGER NOT NULL CHECK (quantite_milliemes >= 0),
  quantite_initiale  INTEGER NOT NULL,
  prix_base          INTEGER NOT NULL CHECK (prix_base >= 0),
  surplus_unitaire   INTEGER NOT NULL DEFAULT 0 CHECK (surplus_unitaire >= 0),
  prix_unitaire      INTEGER NOT NULL CHECK (prix_unitaire >= 0),
  surplus            INTEGER NOT NULL DEFAULT 0,
  remise             INTEGER NOT NULL DEFAULT 0,
  montant_total      INTEGER NOT NULL,
  prix_achat         INTEGER NOT NULL DEFAULT 0,
  prix_hors_tarif    INTEGER NOT NULL DEFAULT 0 CHECK (prix_hors_tarif IN (0, 1))
);
INSERT INTO detail_ventes_nouvelle SELECT * FROM detail_ventes;
DROP TABLE detail_ventes;
ALTER TABLE detail_ventes_nouvelle RENAME TO detail_ventes;
CREATE INDEX detail_ventes_vente ON detail_ventes(vente_id);
CREATE INDEX detail_ventes_produit ON detail_ventes(produit_id);
)sql",
              R"sql(
CREATE FUNCTION journal_ventes_immuable() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'Le journal des ventes ne peut être ni modifié ni effacé.';
END
$$;
CREATE TRIGGER journal_ventes_sans_modification BEFORE UPDATE OR DELETE ON journal_ventes
  FOR EACH ROW EXECUTE FUNCTION journal_ventes_immuable();
CREATE TRIGGER journal_ventes_sans_vidage BEFORE TRUNCATE ON journal_ventes
  FOR EACH STATEMENT EXECUTE FUNCTION journal_ventes_immuable();

ALTER TABLE detail_ventes DROP CONSTRAINT detail_ventes_quantite_milliemes_check;
ALTER TABLE detail_ventes ADD CONSTRAINT detail_ventes_quantite_milliemes_check
  CHECK (quantite_milliemes >= 0);
)sql"},
    Migration{14, "credit installments and converted proformas", R"sql(
-- Installments paid on a credit sale after the sale itself (the advance stays on the sale).
-- `cle_idempotence` is the till's key for one installment: a retry after a lost answer finds
-- the payment it made instead of paying twice. Its ledger entry points back at it
-- (source `paiement_credit`).
CREATE TABLE paiements_credit (
  id              INTEGER PRIMARY KEY,
  boutique_id     INTEGER NOT NULL REFERENCES boutiques(id),
  vente_id        INTEGER NOT NULL REFERENCES ventes(id),
  montant         INTEGER NOT NULL CHECK (montant > 0),
  date_paiement   TEXT NOT NULL,
  mode_paiement   TEXT NOT NULL
    CHECK (mode_paiement IN ('Espèces', 'Mobile Money', 'Virement', 'Chèque')),
  notes           TEXT NOT NULL DEFAULT '',
  user_id         INTEGER REFERENCES users(id),
  cle_idempotence TEXT,
  created_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX paiements_credit_vente ON paiements_credit(vente_id);
CREATE UNIQUE INDEX paiements_credit_cle ON paiements_credit(boutique_id, cle_idempotence)
  WHERE cle_idempotence IS NOT NULL;
-- The stock movements of one sale, for its credit file.
CREATE INDEX mouvements_stock_source ON mouvements_stock(source_type, source_id);
-- A converted proforma keeps its id and becomes a firm sale dated at the conversion; the day
-- of the quote stays here.
ALTER TABLE ventes ADD COLUMN date_proforma TEXT;
)sql"},
    Migration{15, "country code of a shop's phone numbers", R"sql(
-- Prefixed to local eight-digit numbers in messaging links (223 for Mali).
ALTER TABLE boutiques ADD COLUMN indicatif_pays TEXT NOT NULL DEFAULT '223';
)sql"},
    Migration{16, "transfers between shops", R"sql(
-- A transfer moves stock from one shop of an account to another at once: there is no pending
-- state. The totals are kept as recorded, so that the list needs no line. `cle_idempotence`
-- is the key the till sends with the request: the same key answers the transfer already
-- recorded instead of moving the goods twice.
CREATE TABLE transferts (
  id                       INTEGER PRIMARY KEY,
  boutique_source_id       INTEGER NOT NULL REFERENCES boutiques(id),
  boutique_dest_id         INTEGER NOT NULL REFERENCES boutiques(id),
  date_transfert           TEXT NOT NULL,
  user_id                  INTEGER REFERENCES users(id),
  note                     TEXT NOT NULL DEFAULT '',
  total_articles           INTEGER NOT NULL,
  total_quantite_milliemes INTEGER NOT NULL,
  valeur_totale            INTEGER NOT NULL,
  cle_idempotence          TEXT,
  created_at               TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX transferts_source ON transferts(boutique_source_id, id);
CREATE INDEX transferts_dest ON transferts(boutique_dest_id, id);
CREATE UNIQUE INDEX transferts_cle ON transferts(boutique_source_id, cle_idempotence)
  WHERE cle_idempotence IS NOT NULL;

-- One line per product moved, with the name, reference and prices in force at the time, and
-- the product that received the goods in the destination.
CREATE TABLE transfert_lignes (
  id                 INTEGER PRIMARY KEY,
  transfert_id       INTEGER NOT NULL REFERENCES transferts(id),
  produit_id         INTEGER NOT NULL REFERENCES produits(id),
  produit_dest_id    INTEGER NOT NULL REFERENCES produits(id),
  nom                TEXT NOT NULL,
  reference          TEXT NOT NULL DEFAULT '',
  quantite_milliemes INTEGER NOT NULL CHECK (quantite_milliemes > 0),
  prix_achat         INTEGER NOT NULL DEFAULT 0,
  prix_vente         INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX transfert_lignes_transfert ON transfert_lignes(transfert_id, id);
)sql"},
    Migration{17, "expenses", R"sql(
-- A shop's outgoing payments besides purchases. `ecriture_id` is the entry that books the
-- expense as it stands now (a change reverses it and books the new one); `cle_idempotence` is
-- the till's key: the same creation sent twice is recorded once.
CREATE TABLE depenses (
  id              INTEGER PRIMARY KEY,
  boutique_id     INTEGER NOT NULL REFERENCES boutiques(id),
  type            TEXT NOT NULL,
  montant         INTEGER NOT NULL CHECK (montant >= 0),
  mode_paiement   TEXT NOT NULL,
  beneficiaire    TEXT NOT NULL DEFAULT '',
  reference_piece TEXT NOT NULL DEFAULT '',
  description     TEXT NOT NULL DEFAULT '',
  date_depense    TEXT NOT NULL,
  user_id         INTEGER REFERENCES users(id),
  ecriture_id     INTEGER REFERENCES ecritures(id),
  cle_idempotence TEXT,
  created_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX depenses_shop_date ON depenses(boutique_id, date_depense);
CREATE UNIQUE INDEX depenses_cle ON depenses(boutique_id, cle_idempotence)
  WHERE cle_idempotence IS NOT NULL;
)sql"},
    Migration{18, "daily reports and cash closings", R"sql(
-- One report per shop and day: the day's figures as last computed (`chiffres`, JSON), with
-- the list's columns kept beside them so that years of days list without reading JSON.
CREATE TABLE rapports_journaliers (
  id              INTEGER PRIMARY KEY,
  boutique_id     INTEGER NOT NULL REFERENCES boutiques(id),
  jour            TEXT NOT NULL,
  chiffres        TEXT NOT NULL,
  total_ventes    INTEGER NOT NULL DEFAULT 0,
  total_depenses  INTEGER NOT NULL DEFAULT 0,
  benefice_net    INTEGER NOT NULL DEFAULT 0,
  nombre_ventes   INTEGER NOT NULL DEFAULT 0,
  nombre_depenses INTEGER NOT NULL DEFAULT 0,
  sent_at         TEXT,
  created_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  UNIQUE (boutique_id, jour)
);
-- The closing of a shop's cash day: at most one per day, so that two tills closing at once
-- collide on the index and only one wins. `chiffres` is the snapshot taken at closing; nothing
-- written later (a late synchronised sale, a regenerated report) changes it.
CREATE TABLE clotures_caisse (
  id                     INTEGER PRIMARY KEY,
  rapport_id             INTEGER NOT NULL UNIQUE REFERENCES rapports_journaliers(id),
  boutique_id            INTEGER NOT NULL REFERENCES boutiques(id),
  jour                   TEXT NOT NULL,
  numero_ticket_z        INTEGER NOT NULL,
  fond_de_caisse         INTEGER NOT NULL,
  solde_theorique        INTEGER NOT NULL,
  total_especes_physique INTEGER NOT NULL,
  total_especes_envoye   INTEGER,
  ecart_caisse           INTEGER NOT NULL,
  billetage              TEXT NOT NULL,
  notes                  TEXT NOT NULL DEFAULT '',
  chiffres               TEXT NOT NULL,
  user_id                INTEGER REFERENCES users(id),
  ecriture_id            INTEGER REFERENCES ecritures(id),
  created_at             TEXT NOT NULL,
  UNIQUE (boutique_id, jour),
  UNIQUE (boutique_id, numero_ticket_z)
);
)sql"},
    Migration{19, "customer file details and loyalty thresholds", R"sql(
-- Legal identifiers and notes of a customer's file. `cle_idempotence` is the key the screen
-- sends with a creation: the same creation sent twice records one customer.
ALTER TABLE clients ADD COLUMN nif TEXT;
ALTER TABLE clients ADD COLUMN rccm TEXT;
ALTER TABLE clients ADD COLUMN notes TEXT;
ALTER TABLE clients ADD COLUMN cle_idempotence TEXT;
CREATE UNIQUE INDEX clients_cle ON clients(boutique_id, cle_idempotence)
  WHERE cle_idempotence IS NOT NULL;
-- Purchases of the last twelve months (FCFA) from which a customer reaches each tier.
ALTER TABLE boutiques ADD COLUMN seuil_bronze INTEGER NOT NULL DEFAULT 100000;
ALTER TABLE boutiques ADD COLUMN seuil_argent INTEGER NOT NULL DEFAULT 500000;
ALTER TABLE boutiques ADD COLUMN seuil_or INTEGER NOT NULL DEFAULT 2000000;
ALTER TABLE boutiques ADD COLUMN seuil_platine INTEGER NOT NULL DEFAULT 5000000;
)sql"},
    Migration{20, "words of the global search", R"sql(
-- Every word of a live product's name, reference and bar code, and of a customer's name,
-- phone and address, folded (lower case, no accents) by the service when the record is
-- written: a prefix of a word is one index range on either database. `genre` is 'p'
-- (product) or 'c' (customer); `tri` is the record's name as lists sort it, so that the first
-- results of a broad prefix come from the index alone, without reading thousands of records.
-- A shop whose `recherche_version` is behind the service's is indexed again whole at its next
-- search (records written before the index existed).
CREATE TABLE recherche_mots (
  id          INTEGER PRIMARY KEY,
  boutique_id INTEGER NOT NULL REFERENCES boutiques(id),
  genre       TEXT NOT NULL,
  cible_id    INTEGER NOT NULL,
  mot         TEXT NOT NULL,
  tri         TEXT NOT NULL
);
CREATE INDEX recherche_mots_mot ON recherche_mots(boutique_id, genre, mot, tri, cible_id);
CREATE INDEX recherche_mots_cible ON recherche_mots(genre, cible_id, mot);
ALTER TABLE boutiques ADD COLUMN recherche_version INTEGER NOT NULL DEFAULT 0;
-- The customers' page of the dashboards and the file of one customer read its sales.
CREATE INDEX ventes_shop_client ON ventes(boutique_id, client_id);
)sql"},
    Migration{21, "idempotency key of manual entries", R"sql(
-- The key a screen sends with a manual entry: the same entry sent twice is recorded once.
ALTER TABLE ecritures ADD COLUMN cle_idempotence TEXT;
CREATE UNIQUE INDEX ecritures_cle ON ecritures(boutique_id, cle_idempotence)
  WHERE cle_idempotence IS NOT NULL;
)sql"},
    Migration{23, "keys of repeatable stock writes", R"sql(
-- The outcome of a write a till may send twice (replenishment, inventory adjustment), kept
-- under the key the till sent with it: the resend is answered from here and changes nothing.
CREATE TABLE cles_idempotence (
  id          INTEGER PRIMARY KEY,
  boutique_id INTEGER NOT NULL REFERENCES boutiques(id),
  operation   TEXT NOT NULL,
  cle         TEXT NOT NULL,
  resultat    TEXT NOT NULL,
  created_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE UNIQUE INDEX cles_idempotence_cle ON cles_idempotence(boutique_id, operation, cle);
)sql"},
};

}  // namespace

// The span views the static array, so it never outlives its data; its order is the order migrate
// applies, and a new step is appended with a version above the last one.
std::span<const Migration> schema_migrations() { return kMigrations; }

}  // namespace tobaro::db
