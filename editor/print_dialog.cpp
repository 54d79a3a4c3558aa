// The Print dialog's rules over its plain record: number fields, enabling, storing into the
// print settings, and the preview list's rows.
#include "editor/print_dialog.h"

#include <cstdio>
#include <cstring>

namespace zent {

namespace {

// The printer font's size in whole points; a size below 0 counts as 0.
unsigned printer_points(int printer_font_tenths) {
  return printer_font_tenths > 0 ? static_cast<unsigned>(printer_font_tenths) / 10 : 0;
}

bool only_blanks(const std::string& text) {
  for (char c : text)
    if (c != ' ' && c != '\t') return false;
  return true;
}

int area_of_radio(int radio) {
  switch (radio) {
    case PD_AREA_CURRENT:
      return 1;
    case PD_AREA_SELECTED:
      return 3;
    case PD_AREA_DIAGRAM:
      return 4;
    case PD_AREA_LIST:
      return 6;
    default:
      return 0;
  }
}

int radio_of_area(int area) {
  switch (area) {
    case 1:
      return PD_AREA_CURRENT;
    case 3:
      return PD_AREA_SELECTED;
    case 4:
      return PD_AREA_DIAGRAM;
    case 6:
      return PD_AREA_LIST;
    default:
      return 0;
  }
}

// A valid minimal font size: a number, at most the printer font's whole points.
bool min_font_valid(const std::string& text, int printer_font_tenths) {
  const unsigned points = read_dialog_number(text);
  return points != 0 && points <= printer_points(printer_font_tenths);
}

PreviewListTarget* g_target = nullptr;

}  // namespace

unsigned read_dialog_number(const std::string& text) {
  // Only the first 5 characters count, as the field holds no more; blanks may lead and
  // follow the digits.
  const std::string head = text.substr(0, 5);
  std::size_t i = 0;
  while (i < head.size() && head[i] == ' ') ++i;
  unsigned long value = 0;
  std::size_t digits = 0;
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i, ++digits)
    value = value * 10 + static_cast<unsigned>(head[i] - '0');
  while (i < head.size() && head[i] == ' ') ++i;
  if (digits == 0 || i != head.size()) return 0;
  return value >= 1 && value <= 65535 ? static_cast<unsigned>(value) : 0;
}

unsigned read_optional_number(const std::string& text, bool* valid) {
  if (only_blanks(text)) {
    if (valid) *valid = true;
    return 0xFFFF;
  }
  const unsigned n = read_dialog_number(text);
  if (valid) *valid = n != 0;
  return n;
}

bool validate_print_numbers(const PrintDialogValues& values, int printer_font_tenths,
                            const PrintNumberFields& in_use) {
  if (in_use.start_page && read_dialog_number(values.start_page) == 0) return false;
  if (in_use.min_font && !min_font_valid(values.min_font, printer_font_tenths)) return false;
  bool depth_valid = true;
  if (in_use.max_depth) read_optional_number(values.max_depth, &depth_valid);
  return depth_valid;
}

PrintDialogValues initial_print_dialog_values(PrintSettings* job, int printer_font_tenths) {
  PrintDialogValues v;
  if (!job) return v;
  v.start_page = std::to_string(static_cast<unsigned>(job->PrtStartPageNum));
  // Both sizes in tenths, compared unsigned as the settings hold them.
  const unsigned stored = static_cast<std::uint16_t>(job->PrtMinFontSize);
  const unsigned printer = static_cast<std::uint16_t>(printer_font_tenths);
  v.min_font = std::to_string((stored < printer ? stored : printer) / 10);
  if (job->PrtMaxDepth != -1)
    v.max_depth = std::to_string(static_cast<std::uint16_t>(job->PrtMaxDepth));
  v.area = radio_of_area(job->PrtArea);
  // The entire diagram always prints the segments below the top.
  if (job->PrtArea == 4) job->PrtLowerSegments = 1;
  v.lower_segments = job->PrtLowerSegments != 0;
  v.page_header = job->PrtPageHeader != 0;
  v.fit_into_page = job->PrtFitIntoPage != 0;
  v.save_space = job->PrtSaveSpace != 0;
  // The filter combo gets its selection only when the preview list is first shown.
  return v;
}

int initial_print_dialog_focus(const PrintDialogValues& values) { return values.area; }

PrintDialogEnabling update_print_dialog(PrintDialogValues* values, const PrintDialogFacts& facts,
                                        int printer_font_tenths) {
  PrintDialogEnabling e;
  if (!values) return e;
  if (!facts.has_selection) {
    e.area_selected = false;
    if (values->area == PD_AREA_SELECTED) {
      values->area = PD_AREA_DIAGRAM;
      e.focus = PD_AREA_DIAGRAM;
    }
  }
  if (facts.list_type != 0 && facts.structure_list_empty) {
    e.area_list = false;
    if (values->area == PD_AREA_LIST) values->area = PD_AREA_DIAGRAM;
  }
  // Laying the shown segment out for the printer is only needed when its size can matter:
  // fit into page with lower segments takes every size.
  if (!(values->fit_into_page && facts.has_lower_segments)) {
    const bool too_large = facts.segment_too_large ? facts.segment_too_large(facts.context) : false;
    if (too_large) {
      if (facts.has_lower_segments) {
        if (values->area != PD_AREA_LIST) values->area = PD_AREA_DIAGRAM;
        e.area_current = false;
        e.area_selected = false;
        e.lower_segments = false;
      } else {
        values->fit_into_page = true;
        e.fit_into_page = false;
      }
    }
  }
  if (values->area == PD_AREA_LIST) {
    e.lower_segments = false;
    e.fit_into_page = false;
    e.save_space = false;
    e.preview = false;
  }
  if (facts.preview_visible) e.preview = false;
  e.start_page = values->page_header;  // 52 is always enabled
  e.min_font = values->fit_into_page && e.fit_into_page;
  e.max_depth = values->lower_segments && e.lower_segments;
  e.ok = validate_print_numbers(*values, printer_font_tenths, number_fields_in_use(e));
  return e;
}

PrintNumberFields number_fields_in_use(const PrintDialogEnabling& enabling) {
  PrintNumberFields f;
  f.start_page = enabling.start_page;
  f.min_font = enabling.min_font;
  f.max_depth = enabling.max_depth;
  return f;
}

PrintDialogRead read_print_dialog(const PrintDialogValues& values, PrintSettings* job,
                                  bool validate, int printer_font_tenths,
                                  const PrintDialogEnabling* enabling) {
  PrintDialogRead r;
  if (!job) {
    r.ok = false;
    return r;
  }
  const PrintNumberFields in_use = enabling ? number_fields_in_use(*enabling) : PrintNumberFields();
  // An invalid field in use stops a validating read; one that is not in use keeps its
  // stored value without failing, since the user cannot reach it to mend it.
  auto invalid = [&](bool field_in_use, int control) {
    if (!field_in_use) return false;
    r.ok = false;
    if (validate) {
      r.invalid_control = control;
      return true;
    }
    return false;
  };

  const int area = area_of_radio(values.area);
  if (area != 0) job->PrtArea = static_cast<std::int16_t>(area);

  job->PrtLowerSegments = values.lower_segments ? 1 : 0;
  if (values.lower_segments) {
    bool valid = false;
    const unsigned depth = read_optional_number(values.max_depth, &valid);
    if (valid)
      job->PrtMaxDepth = static_cast<std::int16_t>(static_cast<std::uint16_t>(depth));
    else if (invalid(in_use.max_depth, PD_MAX_DEPTH))
      return r;
  }

  if (values.filter >= 0) job->PrtPreviewList = static_cast<std::int16_t>(values.filter);

  job->PrtPageHeader = values.page_header ? 1 : 0;
  if (values.page_header) {
    const unsigned page = read_dialog_number(values.start_page);
    if (page != 0)
      job->PrtStartPageNum = static_cast<std::uint16_t>(page);
    else if (invalid(in_use.start_page, PD_START_PAGE))
      return r;
  }

  job->PrtFitIntoPage = values.fit_into_page ? 1 : 0;
  if (values.fit_into_page) {
    const unsigned points = read_dialog_number(values.min_font);
    const unsigned printer = static_cast<std::uint16_t>(printer_font_tenths);
    // A size above the printer font's is refused when checking, cut to it otherwise.
    const bool valid = points != 0 && (!validate || points <= printer_points(printer_font_tenths));
    if (valid) {
      unsigned tenths = points * 10;
      if (tenths > printer) tenths = printer;
      job->PrtMinFontSize = static_cast<std::int16_t>(tenths);
    } else if (invalid(in_use.min_font, PD_MIN_FONT)) {
      return r;
    }
  }

  job->PrtSaveSpace = values.save_space ? 1 : 0;
  return r;
}

std::string preview_row_prefix(int across, int down) {
  if (across < 0 || down < 0) return "? x ?  ";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d x %d  ", across, down);
  return buffer;
}

bool preview_lists_segment(int filter, int across, int down) {
  if (across == -1 && down == -1) return true;
  switch (filter) {
    case 0:
      return across >= 2;
    case 1:
      return down >= 2;
    case 2:
      return across >= 2 || down >= 2;
    default:
      return false;
  }
}

const char* row_text_after_prefix(const char* row, std::intptr_t prefix_length) {
  if (!row) return "";
  if (prefix_length <= 0 || static_cast<std::size_t>(prefix_length) > std::strlen(row)) return row;
  return row + prefix_length;
}

void set_preview_list_target(PreviewListTarget* target) { g_target = target; }

PreviewListTarget* preview_list_target() { return g_target; }

void end_preview_count(PreviewListTarget* target) {
  if (!target || !target->rows) return;
  if (target->row_count < target->rows->count()) {
    target->rows->delete_from(target->row_count);
    target->changed = true;
  }
}

void add_preview_list_entry(Construct* segment, int across, int down) {
  PreviewListTarget* t = g_target;
  if (!t || !t->rows || !segment) return;
  if (!preview_lists_segment(t->filter, across, down)) return;
  if (add_segment_list_row(t->rows, t->row_count, segment,
                           preview_row_prefix(across, down).c_str()))
    t->changed = true;
  ++t->row_count;
}

}  // namespace zent
