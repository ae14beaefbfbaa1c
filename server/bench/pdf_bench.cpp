// Cost of drawing the A4 invoice of a 10-line sale from plain data: the first document of a
// process (fonts looked up), then warm documents over the kept font setup, and what a fresh
// setup per document would cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "modules/documents/invoice_layout.hpp"
#include "modules/documents/pdf_canvas.hpp"
#include "support/invoice_sample.hpp"

namespace {

using namespace tobaro;

invoices::InvoiceData ten_lines() { return testing::sample_invoice(10); }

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
