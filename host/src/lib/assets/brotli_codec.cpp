/*
 * Decompresses a whole Brotli stream into a string, growing the buffer whenever the decoder asks
 * for more output space. Every compressed byte is handed over on the first call, so asking for
 * more input means the data is cut short. The decoder state is released on every return through
 * its unique_ptr.
 */
#include "lib/assets/brotli_codec.h"

#include <brotli/decode.h>

#include <memory>

namespace tobaro {

result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed,
                                      std::size_t size_hint) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return fail("Décompression Brotli impossible : mémoire insuffisante");

  std::string out;
  // Without a hint the first guess is four times the input plus 64; for example, 1000 compressed
  // bytes start with 4064.
  out.resize(size_hint > 0 ? size_hint : compressed.size() * 4 + 64);
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  std::size_t produced = 0;

  for (;;) {
    // Output resumes after the bytes already produced, and the pointer is rebuilt each round
    // because resizing may move the buffer.
    std::size_t available_out = out.size() - produced;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data()) + produced;
    BrotliDecoderResult status = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                               &available_out, &next_out, nullptr);
    // `produced` counts from the start of `out`, so it stays correct across resizes.
    produced = out.size() - available_out;
    switch (status) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Input left over after the end of the stream is refused rather than ignored.
        if (available_in != 0) return fail("Flux Brotli invalide : données en trop");
        out.resize(produced);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // Doubling keeps the bytes already produced and needs only a few rounds even for large
        // outputs.
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return fail("Flux Brotli tronqué");
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return fail(std::string("Flux Brotli invalide : ") +
                    BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
    }
  }
}

}  // namespace tobaro
