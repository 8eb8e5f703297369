#include "platform/wordengine/pdf_render.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "common/errors/automation_error.h"
#include "platform/wordengine/layout_engine.h"
#include "platform/wordengine/layout_fonts.h"

namespace wordengine {
namespace {

constexpr const char* kFixedDate = "2000-01-01T00:00:00";

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

const layout::InkSpan* InkAt(const layout::ShapedParagraph& p, int byte) {
  for (const auto& s : p.ink)
    if (byte >= s.start_byte && byte < s.end_byte) return &s;
  return nullptr;
}

void SetColor(cairo_t* cr, long bgr) {
  cairo_set_source_rgb(cr, (bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0,
                       ((bgr >> 16) & 0xFF) / 255.0);
}

// Dots from x0 to x1 on the baseline, in the paragraph mark's size, as Word's dotted leader.
void DrawLeader(cairo_t* cr, double x0, double x1, double baseline, double size) {
  PangoLayout* dots = pango_layout_new(layout::FontContext());
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, "Times New Roman");
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  pango_layout_set_font_description(dots, d);
  pango_font_description_free(d);
  pango_layout_set_text(dots, ".", 1);
  int w = 0;
  pango_layout_get_size(dots, &w, nullptr);
  double dot = std::max(1.0, static_cast<double>(w) / PANGO_SCALE);
  int n = static_cast<int>((x1 - x0 - dot) / dot);
  if (n > 0) {
    std::string text(static_cast<std::size_t>(n), '.');
    pango_layout_set_text(dots, text.c_str(), n);
    int baseline_units = pango_layout_get_baseline(dots);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x1 - dot * 0.5 - n * dot,
                  baseline - static_cast<double>(baseline_units) / PANGO_SCALE);
    pango_cairo_show_layout(cr, dots);
  }
  g_object_unref(dots);
}

void DrawLine(cairo_t* cr, const layout::DocumentLayout& doc, const layout::LineBox& l) {
  const layout::ParagraphBox& box = doc.paragraphs[l.paragraph];
  const layout::ShapedParagraph& p = *box.shaped;
  const layout::ShapedLine& shaped = p.lines[l.line];
  PangoLayoutLine* line = pango_layout_get_line_readonly(p.layout, static_cast<int>(l.line));
  double baseline = l.top + l.ascent;
  double x = box.left + shaped.x;
  for (GSList* r = line->runs; r; r = r->next) {
    auto* run = static_cast<PangoGlyphItem*>(r->data);
    double width = static_cast<double>(pango_glyph_string_get_width(run->glyphs)) / PANGO_SCALE;
    const layout::InkSpan* ink = InkAt(p, run->item->offset);
    bool tab =
        run->item->length == 1 && p.text[static_cast<std::size_t>(run->item->offset)] == '\t';
    if (tab) {
      double end = x + width - box.left;
      for (const auto& stop : p.leaders)
        if (std::abs(stop.pos - end) < 1.5 || (stop.align == 2 && end > stop.pos - 1.5))
          DrawLeader(cr, x, x + width, baseline, ink ? ink->size : p.font_size);
      x += width;
      continue;
    }
    SetColor(cr, ink ? ink->color : 0);
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_glyph_item(cr, p.text.c_str(), run);
    if (ink && ink->bold) {
      // A face without a bold of its own is emboldened by outlining its glyphs, which
      // leaves its metrics, and so the text's place, unchanged.
      PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
      bool real_bold = pango_font_description_get_weight(d) >= PANGO_WEIGHT_SEMIBOLD;
      pango_font_description_free(d);
      if (!real_bold) {
        cairo_move_to(cr, x, baseline);
        pango_cairo_glyph_string_path(cr, run->item->analysis.font, run->glyphs);
        cairo_set_line_width(cr, ink->size * 0.035);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
      }
    }
    x += width;
  }
}

}  // namespace

std::string RenderPdf(const Model& m) {
  auto doc = LayOutDocument(m);
  std::string out;
  const layout::PageBox first = doc->pages.front();
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(Append, &out, first.width, first.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, kFixedDate);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, kFixedDate);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Korvane");
  cairo_t* cr = cairo_create(surface);
  std::size_t line = 0, rule = 0;
  for (std::size_t page = 0; page < doc->pages.size(); ++page) {
    cairo_pdf_surface_set_size(surface, doc->pages[page].width, doc->pages[page].height);
    for (; line < doc->lines.size() && doc->lines[line].page <= static_cast<int>(page); ++line)
      if (doc->lines[line].paragraph != layout::kNoParagraph) DrawLine(cr, *doc, doc->lines[line]);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.5);
    for (; rule < doc->rules.size() && doc->rules[rule].page <= static_cast<int>(page); ++rule) {
      const auto& r = doc->rules[rule];
      cairo_move_to(cr, r.x0, r.y0);
      cairo_line_to(cr, r.x1, r.y1);
    }
    cairo_stroke(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw korvane::AutomationError(
        4605, std::string("PDF output failed: ") + cairo_status_to_string(status));
  return out;
}

void WritePdfFile(const Model& m, const std::filesystem::path& path) {
  std::string bytes = RenderPdf(m);
  std::filesystem::path temp = path;
  temp += ".part";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      throw korvane::AutomationError(5152, "Cannot write the file " + path.string());
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw korvane::AutomationError(5152, "Cannot write the file " + path.string());
  }
}

}  // namespace wordengine
