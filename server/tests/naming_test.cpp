/*
 * Checks on tables of inputs how a nature's display name becomes its slug and how a unit name
 * becomes its default label.
 */
#include "modules/natures/naming.hpp"

#include <gtest/gtest.h>

namespace tobaro::natures {
namespace {

// The slug folds accents, turns Œ into "oe" and collapses each run of other characters into one
// dash, with no dash at either end. When nothing is left the slug is "nature". It is cut at 60
// characters, and 59 a's plus " b" gives 59 a's, so a trailing dash left by the cut is dropped.
TEST(NatureNaming, SlugsFoldFrenchLettersAndKeepOnlyLettersDigitsAndSingleDashes) {
  const std::pair<std::string, std::string> cases[] = {
      {"Pharmacie", "pharmacie"},
      {"Pharmacie Générale", "pharmacie-generale"},
      {"  Œufs & Crèmerie  ", "oeufs-cremerie"},
      {"Télé--Phonie 2000", "tele-phonie-2000"},
      {"ÉLECTROMÉNAGER", "electromenager"},
      {"Café/Bar", "cafe-bar"},
      {"商店", "nature"},
      {"!!!", "nature"},
      {"Boutique 🛒 Mode", "boutique-mode"},
      {std::string(80, 'a'), std::string(60, 'a')},
      {std::string(59, 'a') + " b", std::string(59, 'a')},
  };
  for (const auto& [name, slug] : cases) EXPECT_EQ(slug_from_name(name), slug) << name;
}

// The label capitalises the first letter, accented ones too, and adds "s" unless the word already
// ends in s or x. An empty unit gives "Unités".
TEST(NatureNaming, DefaultLabelIsTheFirstUnitCapitalisedInThePlural) {
  const std::pair<std::string, std::string> cases[] = {
      {"unité", "Unités"}, {"mètre", "Mètres"}, {"écran", "Écrans"}, {"colis", "Colis"},
      {"prix", "Prix"},    {"kg", "Kgs"},       {"", "Unités"},
  };
  for (const auto& [unit, label] : cases) EXPECT_EQ(default_unit_label(unit), label) << unit;
}

}  // namespace
}  // namespace tobaro::natures
