// Cost of drawing the A4 invoice of a 10-line sale from plain data: the first document of a
// process (fonts looked up), then warm documents over the kept font setup, and what a fresh
// setup per document would cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "modules/documents/invoice_layout.hpp"
#include "modules/documents/pdf_canvas.hpp"

namespace {

using namespace tobaro;

invoices::InvoiceData ten_lines() {
  invoices::InvoiceData d;
  d.vente_id = 1234;
  d.numero = "FAC-2025-01234";
  d.date_facture = "2025-06-14T10:32:00.000Z";
  for (int i = 1; i <= 10; ++i) {
    d.lignes.push_back({.nom_produit = "Riz parfumé sac de 25 kg n° " + std::to_string(i),
                        .quantite = 3000,
                        .prix_unitaire = 17500,
                        .montant = 52500,
                        .prix_base = 17500});
    d.montant_total += 52500;
  }
  d.montant_remis = 2500;
  d.montant_total -= 2500;
  d.nom_client = "Fatou Ndiaye";
  d.numero_client = "77 123 45 67";
  d.moyen_paiement = "orange_money";
  d.statut = "payee";
  d.montant_recu = d.montant_total;
  d.nom_boutique = "Boutique Centre";
  d.adresse_boutique = "Avenue Cheikh Anta Diop, Dakar";
  d.telephone_boutique = "33 800 00 00";
  d.nif_boutique = "NIF-778899";
  d.rccm_boutique = "SN-DKR-2024-B-1234";
  d.couleur_principale = "#6b3afd";
  d.couleur_secondaire = "#d97706";
  return d;
}

void WarmInvoice(benchmark::State& state) {
  static documents::TextEngine text;
  const auto data = ten_lines();
  documents::render_invoice(text, data);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = documents::render_invoice(text, data).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(WarmInvoice)->Unit(benchmark::kMillisecond);

void FreshFontSetupPerInvoice(benchmark::State& state) {
  const auto data = ten_lines();
  for (auto _ : state) {
    documents::TextEngine text;
    benchmark::DoNotOptimize(documents::render_invoice(text, data));
  }
}
BENCHMARK(FreshFontSetupPerInvoice)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The first document of the process, before anything else touched the fonts.
  const auto started = std::chrono::steady_clock::now();
  {
    documents::TextEngine text;
    documents::render_invoice(text, ten_lines());
  }
  std::printf("first invoice of the process (cold): %.1f ms\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                  .count());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
