#include "rules/rule_words.h"

#include <unordered_map>

namespace tarvo::rule {
namespace {

Token kind(Kind k) { return Token{.kind = k}; }
Token size(Size s) { return Token{.kind = Kind::SizeUnit, .size = s}; }
Token length(LengthUnit u) { return Token{.kind = Kind::LengthUnit, .unit = u}; }
Token format(OutFormat f) { return Token{.kind = Kind::Format, .format = f}; }

}  // namespace

// Every word the parser knows, in English, Spanish, French and Arabic. A
// word not listed here is Other. "in" is deliberately absent: it is far more
// often the English preposition than inches.
const std::vector<WordGroup>& word_table() {
  static const std::vector<WordGroup> groups = {
      {size(Size::Kb),
       {"k", "kb", "ko", "kib", "kbs", "kbytes", "kilobyte", "kilobytes", "kilooctet",
        "kilooctets", "ك", "كب", "كيلو", "كيلوبايت"}},
      {size(Size::Mb),
       {"mb", "mo", "mib", "megabyte", "megabytes", "mégaoctet", "megaoctets", "mégaoctets",
        "ميجا", "ميغا", "ميجابايت", "ميغابايت"}},
      {size(Size::Bytes), {"byte", "bytes", "octets", "بايت"}},
      {kind(Kind::Pixels),
       {"px", "pixel", "pixels", "píxel", "pixeles", "píxeles", "بكسل", "بيكسل"}},
      {length(LengthUnit::Cm), {"cm", "سم"}},
      {length(LengthUnit::Mm), {"mm", "مم"}},
      {length(LengthUnit::In),
       {"inch", "inches", "pouce", "pouces", "pulgada", "pulgadas", "إنش", "بوصة"}},
      {kind(Kind::Dpi), {"dpi", "ppi", "ppp"}},
      {kind(Kind::By), {"x", "by", "×", "por"}},
      {kind(Kind::To),
       {"-", "~", "a", "y", "to", "et", "à", "au", "and", "–", "—", "و", "إلى", "الى"}},
      {kind(Kind::AtMost),
       {"<", "≤", "up", "upto", "max", "máx", "maxi", "maximo", "maxima", "maximum", "maximal",
        "máximo", "máxima", "maximale", "hasta", "limit", "limite", "límite", "أقصى",
        "الأقصى"}},
      {kind(Kind::AtLeast),
       {">", "≥", "min", "mín", "mini", "minimo", "minima", "minimum", "minimal", "mínimo",
        "mínima", "minimale", "least", "أدنى", "الأدنى"}},
      {kind(Kind::Less),
       {"less", "below", "under", "smaller", "menos", "moins", "inferior", "inférieur",
        "inférieure", "أقل"}},
      {kind(Kind::More),
       {"more", "over", "above", "greater", "plus", "mas", "más", "superior", "supérieur",
        "supérieure", "أكثر", "يزيد"}},
      {kind(Kind::Exceed),
       {"exceed", "exceeds", "exceeding", "exceder", "excéder", "superar", "sobrepasar",
        "depasser", "dépasser", "تزيد", "يتجاوز", "تتجاوز"}},
      {kind(Kind::Not), {"no", "not", "n't", "ne", "pas", "لا", "ليس", "ألا"}},
      {format(OutFormat::Jpeg), {"jpg", "jpe", "jpeg"}},
      {format(OutFormat::Png), {"png"}},
      {format(OutFormat::Webp), {"webp"}},
      {format(OutFormat::Bmp), {"bmp"}},
      {format(OutFormat::Tiff), {"tif", "tiff"}},
      {format(OutFormat::Pdf), {"pdf"}},
  };
  return groups;
}

namespace {

using WordMap = std::unordered_map<std::string_view, Token>;

const WordMap& word_map() {
  static const WordMap map = [] {
    WordMap m;
    for (const WordGroup& g : word_table()) {
      for (std::string_view w : g.words) m.emplace(w, g.token);
    }
    return m;
  }();
  return map;
}

}  // namespace

std::optional<Token> find_word(std::string_view word) {
  const WordMap& m = word_map();
  auto it = m.find(word);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

}  // namespace tarvo::rule
