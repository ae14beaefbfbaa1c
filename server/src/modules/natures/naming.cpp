/*
 * Builds slugs and plural unit labels from names typed by users. Both walk the text byte by byte,
 * handling ASCII directly and looking up accented letters in kLetters by their UTF-8 bytes.
 * slug_from_name folds to lower-case ASCII and turns everything else into dashes, while
 * default_unit_label only capitalises the first letter.
 */
#include "modules/natures/naming.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tobaro::natures {
namespace {

// Only precomposed letters match, since from is compared as whole UTF-8 bytes. A plain e followed
// by a combining accent gives "e" and then a dash.
struct Fold {
  std::string_view from;
  std::string_view lower;  // folded for slugs
  std::string_view upper;  // capital, for labels
};

// Letters of French and its neighbours, as they appear in names typed on a till.
constexpr std::array kLetters{
    Fold{"à", "a", "À"},  Fold{"â", "a", "Â"}, Fold{"ä", "a", "Ä"},  Fold{"á", "a", "Á"},
    Fold{"ã", "a", "Ã"},  Fold{"å", "a", "Å"}, Fold{"ç", "c", "Ç"},  Fold{"é", "e", "É"},
    Fold{"è", "e", "È"},  Fold{"ê", "e", "Ê"}, Fold{"ë", "e", "Ë"},  Fold{"î", "i", "Î"},
    Fold{"ï", "i", "Ï"},  Fold{"í", "i", "Í"}, Fold{"ì", "i", "Ì"},  Fold{"ô", "o", "Ô"},
    Fold{"ö", "o", "Ö"},  Fold{"ó", "o", "Ó"}, Fold{"ò", "o", "Ò"},  Fold{"õ", "o", "Õ"},
    Fold{"ù", "u", "Ù"},  Fold{"û", "u", "Û"}, Fold{"ü", "u", "Ü"},  Fold{"ú", "u", "Ú"},
    Fold{"ÿ", "y", "Ÿ"},  Fold{"ý", "y", "Ý"}, Fold{"ñ", "n", "Ñ"},  Fold{"œ", "oe", "Œ"},
    Fold{"æ", "ae", "Æ"}, Fold{"À", "a", "À"}, Fold{"Â", "a", "Â"},  Fold{"Ä", "a", "Ä"},
    Fold{"Ç", "c", "Ç"},  Fold{"É", "e", "É"}, Fold{"È", "e", "È"},  Fold{"Ê", "e", "Ê"},
    Fold{"Ë", "e", "Ë"},  Fold{"Î", "i", "Î"}, Fold{"Ï", "i", "Ï"},  Fold{"Ô", "o", "Ô"},
    Fold{"Ö", "o", "Ö"},  Fold{"Ù", "u", "Ù"}, Fold{"Û", "u", "Û"},  Fold{"Ü", "u", "Ü"},
    Fold{"Ÿ", "y", "Ÿ"},  Fold{"Ñ", "n", "Ñ"}, Fold{"Œ", "oe", "Œ"}, Fold{"Æ", "ae", "Æ"},
};

// Counted in bytes; slugs hold only ASCII, so bytes and characters agree.
constexpr std::size_t kMaxSlugLength = 60;

// Length of the UTF-8 sequence starting with `lead`.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // A continuation or invalid lead byte counts as one byte, so the walk always moves forward.
  return 1;
}

const Fold* find_letter(std::string_view text) {
  for (const Fold& fold : kLetters) {
    if (text.starts_with(fold.from)) return &fold;
  }
  return nullptr;
}

}  // namespace

std::string slug_from_name(std::string_view name) {
  std::string slug;
  bool pending_dash = false;
  // A dash is written only before the next kept piece and never at the start, so a run of skipped
  // characters gives one dash: "Épicerie & Café" gives "epicerie-cafe".
  auto append = [&](std::string_view piece) {
    if (pending_dash && !slug.empty()) slug.push_back('-');
    pending_dash = false;
    slug.append(piece);
  };
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      append(std::string_view(&name[i], 1));
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      const char lower = static_cast<char>(c - 'A' + 'a');
      append(std::string_view(&lower, 1));
      ++i;
    } else if (const Fold* fold = find_letter(name.substr(i))) {
      append(fold->lower);
      i += fold->from.size();
    } else {
      pending_dash = true;
      // Skips the whole UTF-8 sequence of an unknown character; min keeps a truncated sequence at
      // the end from overrunning.
      i += std::min(sequence_length(c), name.size() - i);
    }
  }
  // Cutting at 60 can leave a dash last, which the following loop removes.
  if (slug.size() > kMaxSlugLength) slug.resize(kMaxSlugLength);
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? std::string("nature") : slug;
}

// Capitalises an ASCII or listed accented first letter and keeps the rest. "kg" gives "Kgs",
// "unité" gives "Unités", "prix" gives "Prix", and empty input gives "Unités".
std::string default_unit_label(std::string_view first_unit) {
  std::string label;
  if (first_unit.empty()) return "Unités";
  const unsigned char c = static_cast<unsigned char>(first_unit.front());
  std::string_view rest;
  if (c >= 'a' && c <= 'z') {
    label.push_back(static_cast<char>(c - 'a' + 'A'));
    rest = first_unit.substr(1);
  } else if (const Fold* fold = find_letter(first_unit)) {
    label.append(fold->upper);
    rest = first_unit.substr(fold->from.size());
  } else {
    rest = first_unit;
  }
  label.append(rest);
  // label is non-empty here because first_unit was.
  const char last = label.back();
  if (last != 's' && last != 'x' && last != 'z' && last != 'S' && last != 'X' && last != 'Z') {
    label.push_back('s');
  }
  return label;
}

}  // namespace tobaro::natures
