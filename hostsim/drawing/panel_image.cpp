#include "hostsim/drawing/panel_image.h"

#include <algorithm>
#include <charconv>

#include "hostsim/drawing/canvas.h"
#include "hostsim/drawing/lettering.h"

namespace hostsim {

namespace {

constexpr double kFontSize = 12.0, kMargin = 12.0, kGap = 8.0, kMinWidth = 220.0;
constexpr double kTitleHeight = 26.0, kRowHeight = 26.0, kBoxHeight = 19.0, kSeparator = 12.0;
constexpr double kFieldWidth = 84.0, kVectorFieldWidth = 70.0, kVectorFieldGap = 4.0;
constexpr double kCheckSize = 14.0, kItemPadding = 10.0, kArrowRoom = 22.0;
constexpr double kMaxSide = 16384.0;

constexpr Rgb grey(double level) {
  return {level, level, level};
}
// Ink, field and border of a control, as it is and ghosted.
struct Look {
  Rgb text, field, border;
};
constexpr Look kNormal{grey(0.12), grey(1.0), grey(0.45)};
constexpr Look kGhosted{grey(0.60), grey(0.89), grey(0.68)};
constexpr Rgb kBackground = grey(0.84), kButton = grey(0.93);
constexpr Rgb kTitleBar{0.24, 0.28, 0.33}, kTitleText = grey(1.0), kChosen{0.27, 0.45, 0.68};
constexpr Rgb kEtchDark = grey(0.62), kEtchLight = grey(0.97);

// Where the panel is drawn, with the face text is set in.
struct Pen {
  Canvas* canvas = nullptr;
  Lettering* text = nullptr;
  Face face = Face::Sans;
};

double widthOf(Pen& pen, const std::string& text) {
  return pen.text->width(pen.face, kFontSize, text);
}

// The label as drawn: what comes before the byte 3.
std::string shownLabel(const std::string& label) {
  return label.substr(0, label.find('\3'));
}

// Numbers as a panel field shows them: six significant digits, as "%g"
// writes them, but worked out exactly by the C++ library rather than by each
// platform's C library.
std::string fieldNumber(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::string(text, result.ptr);
}

bool ghosted(const PanelControlView& view) {
  return !view.value.has_value();
}

std::string chosenItem(const PanelControlView& view) {
  if (ghosted(view)) return "";
  const int32_t index = view.value->i;
  if (index >= 0 && size_t(index) < view.choices.size()) return view.choices[size_t(index)];
  return std::to_string(index);
}

// The width of the control itself, without its label.
double controlWidth(Pen& pen, const PanelControlView& view) {
  if (view.cls == "float3") return 3 * kVectorFieldWidth + 2 * kVectorFieldGap;
  if (view.cls == "iBoolean") return kCheckSize;
  if (view.cls == "iChoice") {
    double width = 0;
    for (const std::string& item : view.choices) width += widthOf(pen, item) + 2 * kItemPadding;
    return std::max(width, kFieldWidth);
  }
  if (view.cls == "iPopChoice") {
    double width = 0;
    for (const std::string& item : view.choices) width = std::max(width, widthOf(pen, item));
    return std::max(width + kItemPadding + kArrowRoom, kFieldWidth);
  }
  return kFieldWidth;
}

void box(Pen& pen, double x, double y, double width, double height, const Rgb& fill,
         const Rgb& border) {
  pen.canvas->fillRectangle(x + 0.5, y + 0.5, width - 1, height - 1, inkOf(fill));
  pen.canvas->strokeRectangle(x + 0.5, y + 0.5, width - 1, height - 1, 1.0, inkOf(border));
}

// Text vertically centred in a box whose top is at y.
void textIn(Pen& pen, const std::string& text, double x, double y, const Rgb& colour) {
  const double ascent = pen.text->ascent(pen.face, kFontSize);
  const double descent = pen.text->descent(pen.face, kFontSize);
  pen.text->draw(*pen.canvas, pen.face, kFontSize, text, x, y + (kBoxHeight + ascent - descent) / 2,
                 inkOf(colour));
}

const Look& lookOf(const PanelControlView& view) {
  return ghosted(view) ? kGhosted : kNormal;
}

void field(Pen& pen, double x, double y, double width, const std::string& text, bool ghost) {
  const Look& look = ghost ? kGhosted : kNormal;
  box(pen, x, y, width, kBoxHeight, look.field, look.border);
  if (!ghost) textIn(pen, text, x + 5, y, look.text);
}

void drawControl(Pen& pen, const PanelControlView& view, double x, double y) {
  const bool ghost = ghosted(view);
  const Look& look = lookOf(view);
  if (view.cls == "float3") {
    for (int k = 0; k < 3; ++k) {
      field(pen, x + k * (kVectorFieldWidth + kVectorFieldGap), y, kVectorFieldWidth,
            ghost ? "" : fieldNumber(view.value->v[k]), ghost);
    }
  } else if (view.cls == "iBoolean") {
    const double top = y + (kBoxHeight - kCheckSize) / 2;
    box(pen, x, top, kCheckSize, kCheckSize, look.field, look.border);
    if (!ghost && view.value->i != 0) {
      pen.canvas->polyline({{x + 3, top + 7}, {x + 6, top + 10.5}, {x + 11, top + 3.5}}, 2.0,
                           inkOf(look.text));
    }
  } else if (view.cls == "iChoice") {
    const std::string chosen = chosenItem(view);
    double at = x;
    for (const std::string& item : view.choices) {
      const double width = widthOf(pen, item) + 2 * kItemPadding;
      const bool on = !ghost && item == chosen;
      box(pen, at, y, width, kBoxHeight, on ? kChosen : ghost ? look.field : kButton, look.border);
      textIn(pen, item, at + kItemPadding, y, on ? kTitleText : look.text);
      at += width - 1;
    }
  } else if (view.cls == "iPopChoice") {
    const double width = controlWidth(pen, view);
    box(pen, x, y, width, kBoxHeight, ghost ? look.field : kButton, look.border);
    textIn(pen, chosenItem(view), x + 6, y, look.text);
    // The drop-down arrow.
    const double ax = x + width - kArrowRoom / 2 - 4, ay = y + kBoxHeight / 2 - 2;
    Outline arrow;
    arrow.add({{ax, ay}, {ax + 8, ay}, {ax + 4, ay + 5}});
    pen.canvas->fill(arrow, inkOf(look.text));
  } else if (view.cls == "percent") {
    field(pen, x, y, kFieldWidth, ghost ? "" : fieldNumber(view.value->v[0] * 100.0) + " %", ghost);
  } else if (view.dataType == "integer") {
    field(pen, x, y, kFieldWidth, ghost ? "" : std::to_string(view.value->i), ghost);
  } else {
    field(pen, x, y, kFieldWidth, ghost ? "" : fieldNumber(view.value->v[0]), ghost);
  }
}

struct Row {
  std::vector<const PanelControlView*> cells;
  bool groupEnd = false;
};

std::vector<Row> rowsOf(const std::vector<PanelControlView>& controls) {
  std::vector<Row> rows;
  for (size_t k = 0; k < controls.size(); ++k) {
    Row row;
    row.cells.push_back(&controls[k]);
    while (controls[k].beside && k + 1 < controls.size()) row.cells.push_back(&controls[++k]);
    for (const PanelControlView* cell : row.cells) row.groupEnd = row.groupEnd || cell->groupEnd;
    rows.push_back(std::move(row));
  }
  if (!rows.empty()) rows.back().groupEnd = false;  // nothing follows to set apart
  return rows;
}

struct Layout {
  double labelColumn = 0;  // width of the first labels
  double width = 0, height = 0;
};

// The width of a row after the label column.
double rowWidth(Pen& pen, const Row& row) {
  double width = 0;
  for (size_t k = 0; k < row.cells.size(); ++k) {
    const std::string label = shownLabel(row.cells[k]->label);
    if (k > 0) width += kGap * 2 + (label.empty() ? 0 : widthOf(pen, label) + kGap);
    width += controlWidth(pen, *row.cells[k]);
  }
  return width;
}

Layout layOut(Pen& pen, const std::vector<Row>& rows, const std::string& title) {
  Layout layout;
  double widest = 0;
  for (const Row& row : rows) {
    layout.labelColumn =
        std::max(layout.labelColumn, widthOf(pen, shownLabel(row.cells[0]->label)));
    widest = std::max(widest, rowWidth(pen, row));
    layout.height += kRowHeight + (row.groupEnd ? kSeparator : 0);
  }
  layout.width = kMargin + layout.labelColumn + kGap + widest + kMargin;
  pen.face = Face::SansBold;
  const double titleWidth = widthOf(pen, title);
  pen.face = Face::Sans;
  layout.width = std::max({layout.width, titleWidth + 2 * kMargin, kMinWidth});
  layout.height += kTitleHeight + 2 * kMargin - (kRowHeight - kBoxHeight);
  return layout;
}

void drawPanel(Pen& pen, const std::vector<Row>& rows, const Layout& layout,
               const std::string& title) {
  pen.canvas->fillRectangle(0, 0, layout.width, kTitleHeight, inkOf(kTitleBar));
  pen.face = Face::SansBold;
  textIn(pen, title, kMargin, (kTitleHeight - kBoxHeight) / 2, kTitleText);
  pen.face = Face::Sans;

  double y = kTitleHeight + kMargin;
  const double controls = kMargin + layout.labelColumn + kGap;
  for (const Row& row : rows) {
    double x = controls;
    for (size_t k = 0; k < row.cells.size(); ++k) {
      const PanelControlView& view = *row.cells[k];
      const std::string label = shownLabel(view.label);
      // A control hinted as having no effect keeps its value but greys its label.
      const Rgb& ink = view.noEffect ? kGhosted.text : lookOf(view).text;
      if (k == 0) {
        textIn(pen, label, controls - kGap - widthOf(pen, label), y, ink);
      } else {
        x += kGap * 2;
        if (!label.empty()) {
          textIn(pen, label, x, y, ink);
          x += widthOf(pen, label) + kGap;
        }
      }
      drawControl(pen, view, x, y);
      x += controlWidth(pen, view);
    }
    y += kRowHeight;
    if (row.groupEnd) {
      const double line = y - (kRowHeight - kBoxHeight) / 2 + kSeparator / 2;
      pen.canvas->line({kMargin, line - 0.5}, {layout.width - kMargin, line - 0.5}, 1.0,
                       inkOf(kEtchDark));
      pen.canvas->line({kMargin, line + 0.5}, {layout.width - kMargin, line + 0.5}, 1.0,
                       inkOf(kEtchLight));
      y += kSeparator;
    }
  }
}

}  // namespace

bool writePanelPng(const std::vector<PanelControlView>& controls, const std::string& title,
                   const std::string& path, std::string* error) {
  const std::vector<Row> rows = rowsOf(controls);
  Lettering text;
  Pen measure{nullptr, &text, Face::Sans};
  const Layout layout = layOut(measure, rows, title);
  if (!(layout.width < kMaxSide && layout.height < kMaxSide)) {
    if (error != nullptr)
      *error = path + ": cannot draw: the panel would be more than " +
               std::to_string(int(kMaxSide)) + " pixels across or high";
    return false;
  }
  Canvas canvas(int32_t(layout.width + 0.5), int32_t(layout.height + 0.5),
                Rgba{inkOf(kBackground).r, inkOf(kBackground).g, inkOf(kBackground).b, 255});
  Pen pen{&canvas, &text, Face::Sans};
  drawPanel(pen, rows, layout, title);
  return writePng(canvas.image(), path, error);
}

}  // namespace hostsim
