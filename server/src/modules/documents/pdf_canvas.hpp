#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Drawing primitives of the service's PDF documents: pages in points, text through the
// system's fonts. Layouts (the invoice, later the other documents) are written on top of it.

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;

namespace tobaro::documents {

inline constexpr double kPointsPerMillimetre = 72.0 / 25.4;
inline constexpr double kA4Width = 210 * kPointsPerMillimetre;
inline constexpr double kA4Height = 297 * kPointsPerMillimetre;

struct Rgb {
  double r = 0, g = 0, b = 0;
};
// "#rrggbb" or "#rgb"; none for anything else.
std::optional<Rgb> parse_colour(std::string_view hex);

enum class Align { left, centre, right };

struct TextStyle {
  double size = 8;  // points
  bool bold = false;
  Rgb colour{};
  Align align = Align::left;
  bool wrap = true;  // else one line, cut with an ellipsis
};

// The font map and text context, built once: looking fonts up is what makes the first document
// slow. Not thread-safe: one document is drawn at a time (see DocumentRenderer).
class TextEngine {
 public:
  TextEngine();
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  PangoContext* context() const { return context_; }
  PangoLayout* layout() const { return layout_; }
  // The layout set up for `text` in `style` over `width` points.
  PangoLayout* prepare(std::string_view text, const TextStyle& style, double width);

 private:
  PangoFontMap* font_map_ = nullptr;
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
};

struct Margins {
  double top = 0, right = 0, bottom = 0, left = 0;
};

// One PDF being drawn, page by page, into memory.
class PdfCanvas {
 public:
  PdfCanvas(TextEngine& text, double width, double height, Margins margins);
  ~PdfCanvas();
  PdfCanvas(const PdfCanvas&) = delete;
  PdfCanvas& operator=(const PdfCanvas&) = delete;

  double left() const { return margins_.left; }
  double right() const { return width_ - margins_.right; }
  double top() const { return margins_.top; }
  double bottom() const { return height_ - margins_.bottom; }
  double content_width() const { return right() - left(); }
  int page() const { return page_; }

  void set_title(std::string_view title);

  // Height the text takes over `width`, without drawing it.
  double measure(std::string_view text, const TextStyle& style, double width);
  // Width of the text on one line.
  double text_width(std::string_view text, const TextStyle& style);
  // Draws the text with its top at y; answers its height.
  double text(double x, double y, double width, std::string_view text, const TextStyle& style);

  void fill_rect(double x, double y, double w, double h, const Rgb& colour);
  void stroke_rect(double x, double y, double w, double h, const Rgb& colour, double line = 0.6);
  void line(double x1, double y1, double x2, double y2, const Rgb& colour, double width = 0.6);

  void next_page();
  // Ends the document and answers its bytes.
  std::string finish();

 private:
  TextEngine& text_;
  double width_, height_;
  Margins margins_;
  int page_ = 1;
  std::string bytes_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace tobaro::documents
