#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "modules/credits/repository.hpp"

namespace tobaro::credits {

namespace texts {
inline constexpr std::string_view kSaleNotFound = "Vente introuvable.";
inline constexpr std::string_view kProformaNotFound = "Pro-forma introuvable.";
inline constexpr std::string_view kAmountNotPositive = "Veuillez saisir un montant supérieur à 0";
inline constexpr std::string_view kUnknownMode = "Le mode de paiement n'est pas valide.";
inline constexpr std::string_view kBadDate = "La date du versement n'est pas valide.";
inline constexpr std::string_view kFutureDate =
    "La date du versement ne peut pas être dans le futur.";
inline constexpr std::string_view kNotCredit = "Cette vente n'est pas une vente à crédit.";
inline constexpr std::string_view kCancelled =
    "Cette vente a été annulée : aucun versement n'est possible.";
inline constexpr std::string_view kSettled = "Ce crédit est déjà soldé.";
inline constexpr std::string_view kAlreadyConverted = "Ce pro-forma a déjà été converti.";
inline constexpr std::string_view kAdvanceAboveTotal =
    "L'avance ne peut pas dépasser le montant total";
inline constexpr std::string_view kReceivedBelowTotal =
    "Le montant reçu est inférieur au montant total de la vente";
}  // namespace texts

// "Le versement ne peut pas dépasser le solde restant (<solde> F)".
std::string above_balance_text(std::int64_t solde);

// One sale as the credit file shows it: credit sale, cash sale (delivery note) or proforma.
struct CreditFile {
  SaleHead vente;
  std::vector<SaleLineRow> lignes;
  std::vector<PaymentRow> paiements;  // later payments, oldest first; the advance is on the sale
  ShopBlock boutique;
};

// The four ways an installment is paid, by their own texts.
enum class InstallmentMode { especes, mobile_money, virement, cheque };
std::optional<InstallmentMode> parse_installment_mode(std::string_view text);
std::string_view to_string(InstallmentMode mode);
// The treasury account that receives an installment.
std::string_view treasury_account(InstallmentMode mode);

struct InstallmentRequest {
  std::int64_t vente_id = 0;
  std::int64_t montant = 0;
  std::string date_paiement;  // "YYYY-MM-DD"; empty: the shop's today
  InstallmentMode mode = InstallmentMode::especes;
  std::string notes;
  std::optional<std::string> cle_idempotence;  // the till's key for this installment
};

struct RecordedInstallment {
  PaymentRow paiement;
  std::int64_t montant_restant = 0;
  std::string statut;
  bool duplicate = false;  // its key was already used: nothing written now
};

struct AgedInvoice {
  std::int64_t id = 0;
  std::string date_vente;
  std::optional<std::string> date_echeance;
  std::int64_t days = 0;
  std::int64_t montant_restant = 0;
  std::int64_t days_overdue = 0;  // 0 when not past its due date
};

struct Debtor {
  std::string nom;
  std::string telephone;
  std::optional<std::string> clean_tel;
  std::int64_t total_dette = 0;
  std::int64_t current = 0;
  std::int64_t days30_60 = 0;
  std::int64_t over60 = 0;
  std::int64_t max_days = 0;
  std::int64_t max_days_overdue = 0;
  std::vector<AgedInvoice> factures;
  std::optional<std::string> whatsapp_message;
  std::optional<std::string> whatsapp_link;
};

struct AgingBalance {
  std::int64_t total_receivables = 0;
  std::int64_t total_current = 0;
  std::int64_t total_30_60 = 0;
  std::int64_t total_over_60 = 0;
  std::vector<Debtor> debtors;  // largest debt first
};

// The aged balance of `debts` on the shop's day `today` ("YYYY-MM-DD"): ages count whole days
// from the sale's day in the shop's zone; under 30 days is current, 30 to 60 inclusive is
// watched, beyond 60 is critical. Debts are grouped by customer (the linked record, else the
// phone, else the name). Throws util::Overflow when a sum does not fit.
AgingBalance age_debts(const std::vector<OpenDebt>& debts, std::string_view today,
                       const ShopBlock& shop);

// The digits a messaging link takes: the phone's digits, the country code before a local
// eight-digit number; none without digits.
std::optional<std::string> clean_tel(std::string_view telephone, std::string_view indicatif);
// The reminder text for a debtor, and the click-to-chat address that carries it.
std::string reminder_message(const Debtor& debtor, std::string_view boutique);
std::string whatsapp_link(std::string_view clean_tel, std::string_view message);

// How a proforma is paid when it becomes a sale.
struct ConversionRequest {
  std::string type_paiement = "contant";
  std::string moyen_paiement;  // empty: the default of the type
  std::int64_t montant_avance = 0;
  std::optional<std::int64_t> montant_recu;
};

// Whether the cash day of `day` still takes cash in (cash::is_day_closed under the credit
// module's own name).
enum class CashDayState { open, closed };
CashDayState cash_day_state(db::Connection& c, std::int64_t boutique_id, std::string_view day);

class CreditService {
 public:
  using Clock = std::function<std::int64_t()>;  // Unix seconds
  explicit CreditService(db::Database& db, Clock clock = {});

  std::vector<SaleHead> credit_sales(std::int64_t boutique_id);
  CreditFile file(std::int64_t boutique_id, std::int64_t vente_id);
  std::vector<MovementRow> movements(std::int64_t boutique_id, std::int64_t vente_id);
  AgingBalance aging(std::int64_t boutique_id);
  std::vector<SaleHead> proformas(std::int64_t boutique_id);

  // One installment in one transaction: the payment with its cashier, the balance lowered
  // (never below zero, whatever runs beside it), the sale settled at zero, the ledger entry and,
  // in cash, the till's movement.
  RecordedInstallment record_installment(const domain::AuthContext& caller,
                                         std::int64_t boutique_id,
                                         const InstallmentRequest& request);

  // A proforma made a firm sale under its own id, in one transaction: stock taken, invoice,
  // ledger entry, customer and credit file when on credit. Answers the sale (= invoice) id.
  std::int64_t convert_proforma(const domain::AuthContext& caller, std::int64_t boutique_id,
                                std::int64_t vente_id, const ConversionRequest& request);

 private:
  std::int64_t now() const { return clock_(); }
  db::Database& db_;
  Clock clock_;
};

}  // namespace tobaro::credits
