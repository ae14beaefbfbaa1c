/*
 * Wraps Cairo and Pango so layouts can draw a PDF into memory. A TextEngine holds one font map,
 * one context and one reusable layout, and each PdfCanvas borrows it. Every measure and draw call
 * goes through prepare, which rewrites that single layout, so a layout it returns is only good
 * until the next call. Pages are drawn in turn through next_page, and finish must come last: it
 * emits the final page, flushes the surface and hands over the bytes.
 */
#include "modules/documents/pdf_canvas.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <stdexcept>

namespace tobaro::documents {
namespace {

// DejaVu comes with the service's packages; the generic family covers a machine without it.
constexpr const char* kFamily = "DejaVu Sans, sans-serif";

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Cairo's write callback. The closure is the canvas's bytes_, so each chunk the surface emits is
// appended there, and success is always reported.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void set_colour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

}  // namespace

std::optional<Rgb> parse_colour(std::string_view hex) {
  if (hex.empty() || hex.front() != '#') return std::nullopt;
  hex.remove_prefix(1);
  if (hex.size() != 3 && hex.size() != 6) return std::nullopt;
  int values[6];
  for (std::size_t i = 0; i < hex.size(); ++i) {
    values[i] = hex_digit(hex[i]);
    if (values[i] < 0) return std::nullopt;
  }
  // A short digit d stands for dd, so '#f80' gives 15*17/255 = 1.0, 136/255 ≈ 0.53 and 0. A long
  // pair is hi*16+lo, so '1a' gives 26/255 ≈ 0.10.
  const auto channel = [&](int i) {
    return hex.size() == 3 ? (values[i] * 17) / 255.0
                           : (values[2 * i] * 16 + values[2 * i + 1]) / 255.0;
  };
  return Rgb{channel(0), channel(1), channel(2)};
}

TextEngine::TextEngine() {
  font_map_ = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(font_map_);
  // Sizes are in points and the PDF's unit is the point.
  pango_cairo_context_set_resolution(context_, 72);
  // Unhinted metrics: widths measured are the widths printed at any zoom.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  // Every text call reuses this layout. prepare resets its text, font, width, wrap, ellipsis and
  // alignment each time, so no setting carries over between calls.
  layout_ = pango_layout_new(context_);
}

TextEngine::~TextEngine() {
  g_object_unref(layout_);
  g_object_unref(context_);
  g_object_unref(font_map_);
}

// An empty view may hold a null data pointer, hence the "" in its place. Width is given in points
// and is scaled to Pango units by PANGO_SCALE.
PangoLayout* TextEngine::prepare(std::string_view text, const TextStyle& style, double width) {
  // Names typed by users may hold anything; Pango takes valid UTF-8 only.
  gchar* valid =
      g_utf8_make_valid(text.empty() ? "" : text.data(), static_cast<gssize>(text.size()));
  pango_layout_set_text(layout_, valid, -1);
  g_free(valid);
  PangoFontDescription* font = pango_font_description_from_string(kFamily);
  pango_font_description_set_size(font, static_cast<gint>(style.size * PANGO_SCALE));
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout_, font);
  pango_font_description_free(font);
  pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  // Without wrap the text stays on one line ending in an ellipsis. With wrap, lines break between
  // words, or between characters when a word is wider than the width.
  pango_layout_set_ellipsize(layout_, style.wrap ? PANGO_ELLIPSIZE_NONE : PANGO_ELLIPSIZE_END);
  pango_layout_set_alignment(layout_, style.align == Align::left     ? PANGO_ALIGN_LEFT
                                      : style.align == Align::centre ? PANGO_ALIGN_CENTER
                                                                     : PANGO_ALIGN_RIGHT);
  return layout_;
}

// Output goes through append_bytes into bytes_. A failed context is released here before throwing,
// since a constructor that throws never reaches the destructor.
PdfCanvas::PdfCanvas(TextEngine& text, double width, double height, Margins margins)
    : text_(text), width_(width), height_(height), margins_(margins) {
  surface_ = cairo_pdf_surface_create_for_stream(append_bytes, &bytes_, width, height);
  cr_ = cairo_create(surface_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    throw std::runtime_error("PDF surface could not be created");
  }
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Tobaro");
  // Binds the engine's context to this canvas's Cairo context and tells the layout, so later
  // metrics follow it. The engine outlives each canvas, so every new canvas has to redo this.
  pango_cairo_update_context(cr_, text_.context());
  pango_layout_context_changed(text_.layout());
}

PdfCanvas::~PdfCanvas() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

// Copied because Cairo takes a NUL-terminated string.
void PdfCanvas::set_title(std::string_view title) {
  const std::string copy(title);
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, copy.c_str());
}

// Pango sizes are in units of 1/PANGO_SCALE point, so 10240 units come back as 10 points.
double PdfCanvas::measure(std::string_view text, const TextStyle& style, double width) {
  PangoLayout* layout = text_.prepare(text, style, width);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  return static_cast<double>(h) / PANGO_SCALE;
}

double PdfCanvas::text_width(std::string_view text, const TextStyle& style) {
  PangoLayout* layout = text_.prepare(text, style, -1);
  // prepare turned -1 into -PANGO_SCALE. -1 itself is Pango's 'no width', so the text stays on one
  // line at its natural width.
  pango_layout_set_width(layout, -1);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  return static_cast<double>(w) / PANGO_SCALE;
}

double PdfCanvas::text(double x, double y, double width, std::string_view text,
                       const TextStyle& style) {
  PangoLayout* layout = text_.prepare(text, style, width);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  set_colour(cr_, style.colour);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout);
  return static_cast<double>(h) / PANGO_SCALE;
}

void PdfCanvas::fill_rect(double x, double y, double w, double h, const Rgb& colour) {
  set_colour(cr_, colour);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
}

void PdfCanvas::stroke_rect(double x, double y, double w, double h, const Rgb& colour,
                            double line) {
  set_colour(cr_, colour);
  cairo_set_line_width(cr_, line);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_stroke(cr_);
}

void PdfCanvas::line(double x1, double y1, double x2, double y2, const Rgb& colour, double width) {
  set_colour(cr_, colour);
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  cairo_stroke(cr_);
}

// Cairo continues on a fresh blank page, and page_ counts it for the footers.
void PdfCanvas::next_page() {
  cairo_show_page(cr_);
  ++page_;
}

// Finishing the surface flushes the remaining output through append_bytes, and its status is read
// before the surface is destroyed. Nulled pointers keep the destructor from releasing them again.
// The bytes are moved out, so this is called once, after all drawing.
std::string PdfCanvas::finish() {
  cairo_show_page(cr_);
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  const cairo_status_t status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("PDF not written: ") + cairo_status_to_string(status));
  }
  return std::move(bytes_);
}

}  // namespace tobaro::documents
