// Running a program of the program list: expansion with the origin of every character, the
// safety check, the parameter file of the redirection runner and the end of a watched run.
#include "app/program_run.h"

#include <cstring>
#include <utility>

#include "app/child_process.h"
#include "app/frame_helpers.h"
#include "core/platform/codepage.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/path_parts.h"
#include "core/platform/placeholders.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "helpers/redirection_params.h"

namespace zent {
namespace {

// Starts a program of the list and follows it to its end. A run first collects the answers to the
// prompts in its texts, then expands placeholders while marking characters as template or inserted
// value, and checks the result; only after that are the last run's files retired and new ones
// made. The process handle and the file names stay in the ProgramList, where polling finds them,
// hands the result file over to the result window and stops the watch. Files, prompts and windows
// are reached through the installed host, processes through the ChildProcess functions.
ProgramRunHost installed_host;

constexpr unsigned COMMAND_SAVE = 2210;
constexpr unsigned COMMAND_EXPORT = 2250;
constexpr char CTRL_Z = 0x1A;

// With refused the user has already seen a message; no_room leaves the message to the caller, so
// the two must be kept apart.
enum class Expansion { ok, refused, no_room };

// Offsets into std::string over the shared case-blind search and comparison.
bool starts_nocase(const std::string& text, std::size_t at, const std::string& word) {
  return at <= text.size() && same_text_nocase(text.substr(at, word.size()).c_str(), word.c_str());
}

std::size_t find_nocase(const std::string& text, const std::string& word, std::size_t from) {
  if (from > text.size()) return std::string::npos;
  const char* found = find_text_nocase(text.c_str() + from, word.c_str());
  return found ? static_cast<std::size_t>(found - text.c_str()) : std::string::npos;
}

std::string plain_name(const ProgramEntry& entry) {
  char name[PROGRAM_NAME_SIZE];
  copy_without_ampersands(name, entry.name, sizeof name);
  return name;
}

std::string call(const std::function<std::string()>& f) { return f ? f() : std::string(); }

// An empty directory stays empty; a lone backslash would mean the root of the drive.
std::string with_backslash(std::string dir) {
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

// size counts the terminator, so the text may grow to size - 1 characters. What is put in gets
// origin 'v', which is how command_values_are_safe later tells it from the template.
Expansion replace(TrackedText& text, unsigned id, const std::string& value, std::size_t size) {
  const std::string placeholder = zent::text(id);
  const int result = replace_placeholder_tracked(text.text, &text.origin, placeholder.c_str(),
                                                 value.c_str(), size - 1, false, 'v');
  return result == PLACEHOLDER_NO_ROOM ? Expansion::no_room : Expansion::ok;
}

Expansion replace_file_parts(TrackedText& text, const std::string& path, const unsigned ids[5],
                             std::size_t size) {
  const PathParts parts = split_path(path);
  const std::string values[5] = {path, parts.drive, parts.dir, parts.name, parts.ext};
  for (int i = 0; i < 5; ++i)
    if (replace(text, ids[i], values[i], size) != Expansion::ok) return Expansion::no_room;
  return Expansion::ok;
}

// Builds the result in out and assigns it to text only at the end, so a refusal or lack of room
// leaves text as it was. Answers are appended and not searched again, so a keyword inside an
// answer stays plain text.
Expansion prompt_values(TrackedText& text, std::size_t size, const ProgramList& list) {
  const std::string keyword = zent::text(IDS_RUN_PROMPT_VALUE);
  TrackedText out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = find_nocase(text.text, keyword, pos);
    const std::size_t close =
        at == std::string::npos ? std::string::npos : text.text.find('%', at + keyword.size());
    if (close == std::string::npos) {
      out.text += text.text.substr(pos);
      out.origin += text.origin.substr(pos);
      break;
    }
    out.text += text.text.substr(pos, at - pos);
    out.origin += text.origin.substr(pos, at - pos);
    const std::size_t k = at + keyword.size();
    int slot = -1;
    // The keyword directly followed by '%' means slot 0; a single digit from 1 to 9 between them
    // picks that slot, so a 3 reads prompt_answers[3]. Anything else, a 0 or two digits included,
    // is refused.
    if (close == k) {
      slot = 0;
    } else if (close == k + 1 && text.text[k] >= '1' && text.text[k] <= '9') {
      slot = text.text[k] - '0';
    }
    if (slot < 0) {
      message_box(IDS_MSG_INVALID_PROMPT, BOX_OK | BOX_ICON_EXCLAMATION, 0,
                  text.text.substr(at, close + 1 - at).c_str());
      return Expansion::refused;
    }
    out.append(list.prompt_answers[slot], 'v');
    pos = close + 1;
  }
  if (out.text.size() > size - 1) return Expansion::no_room;
  text = std::move(out);
  return Expansion::ok;
}

Expansion placeholders(TrackedText& text, std::size_t size, const ProgramList& list) {
  const ProgramRunHost& host = installed_host;
  // This is how an empty working directory becomes the Open and Save directory. expand_optional
  // stops empty optional texts before they get here.
  if (text.text.empty()) {
    const std::string dir = with_backslash(call(host.open_save_dir));
    if (dir.size() > size - 1) return Expansion::no_room;
    text = TrackedText();
    text.append(dir, 'v');
    return Expansion::ok;
  }
  if (replace(text, IDS_RUN_PLACEHOLDER_SELTEXT, call(host.selected_text), size) != Expansion::ok)
    return Expansion::no_room;
  static const unsigned file_ids[5] = {IDS_RUN_PLACEHOLDER_FILE, IDS_RUN_PLACEHOLDER_DRIVE,
                                       IDS_RUN_PLACEHOLDER_DIR, IDS_RUN_PLACEHOLDER_NAME,
                                       IDS_RUN_PLACEHOLDER_EXT};
  static const unsigned export_ids[5] = {IDS_RUN_PLACEHOLDER_EXPFILE, IDS_RUN_PLACEHOLDER_EXPDRIVE,
                                         IDS_RUN_PLACEHOLDER_EXPDIR, IDS_RUN_PLACEHOLDER_EXPNAME,
                                         IDS_RUN_PLACEHOLDER_EXPEXT};
  if (replace_file_parts(text, call(host.document_path), file_ids, size) != Expansion::ok ||
      replace_file_parts(text, call(host.export_path), export_ids, size) != Expansion::ok)
    return Expansion::no_room;
  const std::pair<unsigned, std::string> dirs[] = {
      {IDS_RUN_PLACEHOLDER_OPENPATH, with_backslash(call(host.open_save_dir))},
      {IDS_RUN_PLACEHOLDER_SAVEPATH, with_backslash(call(host.open_save_dir))},
      {IDS_RUN_PLACEHOLDER_FILEPATH, with_backslash(call(host.insert_file_dir))},
      {IDS_RUN_PLACEHOLDER_EXPPATH, with_backslash(call(host.export_dir))},
  };
  for (const auto& d : dirs)
    if (replace(text, d.first, d.second, size) != Expansion::ok) return Expansion::no_room;
  return prompt_values(text, size, list);
}

// The texts of one run, each after its prompts were asked.
struct RunTexts {
  TrackedText command, directory, show, input, output, error, pif, result;
};

bool is_whole(const TrackedText& t, unsigned id) { return same_text_nocase(t.text.c_str(), zent::text(id).c_str()); }

// Round trip through the OEM set: false when a character has no OEM form.
bool to_oem_exactly(const std::string& ansi, std::string& oem) {
  // A character missing from the OEM set is replaced by another one in the conversion; converting
  // back shows this, because the text then differs from the original. oem holds the converted
  // bytes even when the result is false.
  oem = ansi;
  if (oem.empty()) return true;
  ansi_to_oem_buff(ansi.data(), &oem[0], oem.size());
  std::string back = oem;
  oem_to_ansi_buff(oem.data(), &back[0], back.size());
  return back == ansi;
}

// The parameter file in the runner's character set, checked as it will be written: false
// when a text has no OEM form or a line breaks the file's rules (its length, a line end).
bool oem_parameter_file(const RedirectionParameterFile& ansi, RedirectionParameterFile& oem) {
  oem = ansi;
  std::string* fields[] = {&oem.output_file, &oem.input_file, &oem.error_file, &oem.status_file,
                           &oem.command_line};
  // The copy passed as the first argument matters: with the field as both source and target, the
  // conversion would overwrite the very text that the round trip is compared with.
  for (std::string* field : fields)
    if (!to_oem_exactly(std::string(*field), *field)) return false;
  std::string bytes;
  return format_redirection_parameter_file(oem, bytes).ok();
}

void delete_named(std::string path) {
  if (!path.empty() && installed_host.delete_file) installed_host.delete_file(path);
}

// Files of the last run that are deleted once it is over.
std::vector<std::string> files_of_last_run(const ProgramList& list) {
  std::vector<std::string> files;
  for (const char* f : {list.parameter_file, list.status_file})
    if (*f) files.push_back(f);
  if (list.run_result_is_temporary && list.run_result_file[0]) files.push_back(list.run_result_file);
  return files;
}

void clear_last_run_names(ProgramList& list) {
  list.parameter_file[0] = '\0';
  list.status_file[0] = '\0';
  list.run_result_file[0] = '\0';
  list.run_result_is_temporary = 0;
}

// Before a new run: the files of the last run go, unless that run still goes on; then they
// are kept with its handle until it has ended.
void retire_last_run(ProgramList& list) {
  const ChildProcess& child = child_process();
  std::vector<std::string> files = files_of_last_run(list);
  if (list.program_process) {
    // Without an ended callback the program counts as over. While it still runs, its files move
    // with the handle to unwatched, and emptying the local list keeps the loop below from deleting
    // them.
    if (child.ended && !child.ended(list.program_process)) {
      list.unwatched.push_back({list.program_process, std::move(files)});
      files.clear();
    } else if (child.close) {
      child.close(list.program_process);
    }
    list.program_process = nullptr;
  }
  for (const std::string& f : files) delete_named(f);
  clear_last_run_names(list);
}

// delete_run_files passes true for close_running: handles of programs still going are then closed
// too, but their files stay, because the programs may be using them.
void sweep_unwatched(ProgramList& list, bool close_running) {
  const ChildProcess& child = child_process();
  for (auto it = list.unwatched.begin(); it != list.unwatched.end();) {
    const bool over = !child.ended || child.ended(it->process);
    if (!over && !close_running) {
      ++it;
      continue;
    }
    if (over)
      for (const std::string& f : it->files) delete_named(f);
    if (child.close) child.close(it->process);
    it = list.unwatched.erase(it);
  }
}

// strncpy writes no terminator when the value fills the space, so the last byte is set by hand;
// values over 259 characters are cut.
void copy_field(char* field, const std::string& value) {
  std::strncpy(field, value.c_str(), PROGRAM_TEXT_SIZE - 1);
  field[PROGRAM_TEXT_SIZE - 1] = '\0';
}

std::string full(const std::string& path) {
  if (path.empty() || !installed_host.full_path) return path;
  return installed_host.full_path(path);
}

bool refuse(const ProgramEntry& entry) {
  message_box(IDS_CANNOT_EXECUTE, BOX_OK | BOX_ICON_EXCLAMATION, 0, plain_name(entry).c_str());
  return false;
}

// A file of the run could not be made or written (the names made so far are kept, so that
// they go with the run's other files).
bool temp_file_failed(const ProgramEntry& entry) {
  message_box(IDS_MSG_TEMP_FILE_FAILED, BOX_OK | BOX_ICON_EXCLAMATION, 0, plain_name(entry).c_str());
  return false;
}

// Asks the prompts of every text the run uses; false ends the run without a message.
bool ask_prompts(const ProgramEntry& e, ProgramList& list, bool redirect, std::size_t command_size,
                 RunTexts& t) {
  struct Step {
    TrackedText* out;
    const char* templ;
    std::size_t size;
    bool used;
  };
  // All questions come before any expansion, so a prompt value in the command can use an answer
  // that is asked only for the result file. The row order is the order of the questions, and when
  // two texts ask for the same slot the later answer stays. Streams that are not redirected ask
  // nothing.
  const Step steps[] = {
      {&t.command, e.command_line, command_size, true},
      {&t.directory, e.working_directory, RUN_PATH_SIZE, true},
      {&t.show, e.show_file_name, RUN_PATH_SIZE, e.show_file != 0},
      {&t.input, e.stdin_target, RUN_PATH_SIZE, redirect && e.stdin_redirection},
      {&t.output, e.stdout_target, RUN_PATH_SIZE, redirect && e.stdout_redirection},
      {&t.error, e.stderr_target, RUN_PATH_SIZE, redirect && e.stderr_redirection},
      {&t.pif, e.redirection_program, RUN_PATH_SIZE, redirect},
      {&t.result, e.result_file, RUN_PATH_SIZE, true},
  };
  for (const Step& s : steps)
    if (s.used && !expand_prompts(*s.out, s.size, s.templ, e, list)) return false;
  return true;
}

// Expands a text in place; false when it failed (a message has been shown).
bool expand_checked(TrackedText& t, std::size_t size, const ProgramList& list,
                    const ProgramEntry& entry, bool interpreted) {
  const Expansion result = placeholders(t, size, list);
  if (result == Expansion::refused) return false;
  if (result == Expansion::no_room || !command_values_are_safe(t, interpreted)) return refuse(entry);
  return true;
}

// Expands a text that may be empty (an empty one stays empty).
bool expand_optional(TrackedText& t, std::size_t size, const ProgramList& list,
                     const ProgramEntry& entry) {
  if (t.text.empty()) return true;
  return expand_checked(t, size, list, entry, false);
}

// The program the runner is started as: its name with ".PIF" added when it has no
// extension, and a ".PIF" name is started as the .EXE of that name.
std::string runner_program(const std::string& pif) {
  std::string name = pif;
  const std::size_t slash = name.find_last_of("\\/:");
  const std::size_t dot = name.find_last_of('.');
  // A dot before the last separator belongs to a directory: C:\V1.2\RUN has no extension, so it
  // becomes RUN.PIF and then RUN.EXE in that directory, while RUN.COM stays as it is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    name += zent::text(IDS_RUN_PIF_EXTENSION);
  if (same_text_nocase(name.substr(name.size() >= 4 ? name.size() - 4 : 0).c_str(),
                       zent::text(IDS_RUN_PIF_EXTENSION).c_str()))
    name.replace(name.size() - 4, 4, ".EXE");
  return name;
}

// Line 4 or 6 of the parameter file as planned before any file is made: "-" when the
// stream is not redirected or names no file, and for a temporary file, made only later.
std::string planned_target(const TrackedText& target, bool on) {
  if (!on || target.text.empty() || is_whole(target, IDS_RUN_PLACEHOLDER_TEMP)) return REDIRECTION_NO_FILE;
  return target.text;
}

// When the result file names this stream: the run result file, and for a %TEMP% target
// the temporary file made now, put into its (OEM) line. False when no temporary file can
// be made or its name has no OEM form.
bool take_target(const TrackedText& target, bool on, bool result_names_it, ProgramList& list,
                 std::string& oem_line) {
  // A redirected stream that the result file does not name keeps its planned line, so a %TEMP%
  // target stays "-" there and no file is made.
  if (!on || target.text.empty() || !result_names_it) return true;
  if (!is_whole(target, IDS_RUN_PLACEHOLDER_TEMP)) {
    copy_field(list.run_result_file, target.text);
    list.run_result_is_temporary = 0;
    return true;
  }
  std::string name;
  if (!installed_host.temp_file_name || !installed_host.temp_file_name(name) ||
      !to_oem_exactly(name, oem_line))
    return false;
  copy_field(list.run_result_file, name);
  list.run_result_is_temporary = 1;
  return true;
}

// When there is nothing to tell or show at the end, no watch starts; the handle then waits in
// program_process until the next run or delete_run_files.
void start_watching(const ProgramEntry& e, ProgramList& list) {
  if ((e.termination_message || e.show_result_file || e.show_file) && !list.watching) {
    list.watching = 1;
    if (installed_host.watch) installed_host.watch(true);
  }
}

}  // namespace

void set_program_run_host(const ProgramRunHost& host) { installed_host = host; }
const ProgramRunHost& program_run_host() { return installed_host; }

// Template text is marked 't' and each answer 'v'. The result 0 stands for no room, a malformed
// prompt or a question without an answer; output may then hold a partial text, so the caller must
// not use it.
int expand_prompts(TrackedText& output, std::size_t size, const std::string& templ,
                   const ProgramEntry& entry, ProgramList& list) {
  output = TrackedText();
  if (size == 0) return 0;
  const std::string keyword = zent::text(IDS_RUN_PROMPT);
  const std::string file_word = zent::text(IDS_RUN_PROMPT_FILE);
  const std::string value_word = zent::text(IDS_RUN_PROMPT_VALUE);
  auto fits = [&](std::size_t more) { return output.text.size() + more <= size - 1; };
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = find_nocase(templ, keyword, pos);
    const std::size_t close =
        at == std::string::npos ? std::string::npos : templ.find('%', at + keyword.size());
    if (close == std::string::npos) {
      if (!fits(templ.size() - pos)) return 0;
      output.append(templ.substr(pos), 't');
      return 1;
    }
    if (!fits(at - pos)) return 0;
    output.append(templ.substr(pos, at - pos), 't');
    // The search for the prompt keyword also stops at value references, so these have to be ruled
    // out before the text is read as a question.
    if (starts_nocase(templ, at, value_word)) {
      // A %PROMPTVAL reference is expanded later with the other placeholders.
      if (!fits(close + 1 - at)) return 0;
      output.append(templ.substr(at, close + 1 - at), 't');
      pos = close + 1;
      continue;
    }
    // After the keyword come the optional file word, an optional digit from 1 to 9, a colon and
    // the question. With "2:Name?%" left, the slot is 2 and the question is "Name?"; with
    // ":Name?%" the slot is 0. A missing colon leaves slot at -1.
    std::size_t k = at + keyword.size();
    PromptRequest request;
    if (starts_nocase(templ, k, file_word)) {
      request.browse = true;
      k += file_word.size();
    }
    int slot = -1;
    if (k < close && templ[k] == ':') {
      slot = 0;
      k += 1;
    } else if (k + 1 < close && templ[k] >= '1' && templ[k] <= '9' && templ[k + 1] == ':') {
      slot = templ[k] - '0';
      k += 2;
    }
    if (slot < 0) {
      message_box(IDS_MSG_INVALID_PROMPT, BOX_OK | BOX_ICON_EXCLAMATION, 0,
                  templ.substr(at, close + 1 - at).c_str());
      return 0;
    }
    // The answer may take the room that is left; a prompt with no room left cannot be
    // answered at all.
    if (!fits(1)) return 0;
    request.limit = size - 1 - output.text.size();
    request.title = plain_name(entry);
    request.question = templ.substr(k, close - k);
    std::string answer;
    if (!installed_host.prompt || !installed_host.prompt(request, answer)) return 0;
    if (!fits(answer.size())) return 0;
    output.append(answer, 'v');
    list.prompt_answers[slot] = answer;
    pos = close + 1;
  }
}

int expand_placeholders(TrackedText& text, std::size_t size, const ProgramList& list) {
  // size is tested first, because for 0 the size - 1 used inside would wrap round to a huge limit.
  return size > 0 && placeholders(text, size, list) == Expansion::ok ? 1 : 0;
}

int expand_prompt_values(TrackedText& text, std::size_t size, const ProgramList& list) {
  return size > 0 && prompt_values(text, size, list) == Expansion::ok ? 1 : 0;
}

// Only inserted characters are tested; template characters pass. A control character, DEL or a
// quote in a value fails for every program, since a quote could end the quoted argument around it.
// When an interpreter reads the line, '%' fails as well, and so do & | < > ^ outside quotes: a
// value A&B passes between template quotes and fails without them.
bool command_values_are_safe(const TrackedText& command, bool interpreted) {
  bool quoted = false;
  for (std::size_t i = 0; i < command.text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(command.text[i]);
    const bool value = i < command.origin.size() && command.origin[i] == 'v';
    if (value) {
      if (c < 0x20 || c == 0x7F || c == '"') return false;
      if (interpreted && c == '%') return false;
      if (interpreted && !quoted && std::strchr("&|<>^", c)) return false;
    }
    if (c == '"') quoted = !quoted;
  }
  return true;
}

bool is_interpreted_program(const std::string& program, const std::string& interpreter) {
  const PathParts parts = split_path(program);
  if (same_text_nocase(parts.ext.c_str(), ".BAT") || same_text_nocase(parts.ext.c_str(), ".CMD"))
    return true;
  if (same_text_nocase(parts.name.c_str(), "cmd")) return true;
  // Compared by name alone, so the interpreter is recognised whatever its directory or extension;
  // an empty interpreter name must not match a program with an empty name.
  const std::string named = split_path(interpreter).name;
  return !named.empty() && same_text_nocase(parts.name.c_str(), named.c_str());
}

// The result is 1 only when a process was started. A refusal before retire_last_run leaves the
// last run's files and its watch as they were; after that point the old run is given up even if
// this one fails.
int run_program(int index, ProgramList& list) {
  if (index < 0 || index >= list.count || !list.entries[index]) return 0;
  const ProgramEntry& e = *list.entries[index];
  const ProgramRunHost& host = installed_host;
  // Saving comes before the prompts, so a failed save ends the run before anything is asked. With
  // no callback a wanted save counts as failed.
  if (e.save_file && !(host.save_or_export && host.save_or_export(COMMAND_SAVE))) return 0;
  if (e.export_file && !(host.save_or_export && host.save_or_export(COMMAND_EXPORT))) return 0;

  // An answer from the previous run must not fill a slot that this run does not ask for.
  for (std::string& answer : list.prompt_answers) answer.clear();
  const bool redirect = e.uses_redirection();
  const std::size_t command_size =
      redirect ? REDIRECTION_LINE_LIMIT + 1 : RUN_DIRECT_COMMAND_SIZE;
  RunTexts t;
  if (!ask_prompts(e, list, redirect, command_size, t)) return 0;

  // Everything is expanded and checked before any file is touched.
  std::string program, arguments;
  if (!t.command.text.empty()) {
    if (!expand_checked(t.command, command_size, list, e, redirect)) return 0;
    split_program_and_arguments(t.command.text.c_str(), program, arguments);
    // A redirected command was already checked as interpreted above. A direct one gets the
    // stricter check only if its program turns out to be an interpreter, which is known only after
    // the split.
    if (!redirect && is_interpreted_program(program, call(host.command_interpreter)) &&
        !command_values_are_safe(t.command, true))
      return refuse(e);
  }
  if (!expand_checked(t.directory, RUN_PATH_SIZE, list, e, false)) return 0;
  if (!expand_optional(t.show, RUN_PATH_SIZE, list, e)) return 0;
  const bool result_is_stdout = is_whole(t.result, IDS_RUN_PLACEHOLDER_STDOUT);
  const bool result_is_stderr = is_whole(t.result, IDS_RUN_PLACEHOLDER_STDERR);
  if (!result_is_stdout && !result_is_stderr && !expand_optional(t.result, RUN_PATH_SIZE, list, e))
    return 0;
  // The parameter file in the runner's character set; the names of files made later stand
  // as "-" until then.
  RedirectionParameterFile parameter_lines;
  if (redirect) {
    // A %TEMP% target is left unexpanded so that planned_target and take_target can still
    // recognise it.
    for (TrackedText* target : {&t.output, &t.error})
      if (!is_whole(*target, IDS_RUN_PLACEHOLDER_TEMP) && !expand_optional(*target, RUN_PATH_SIZE, list, e))
        return 0;
    if (!expand_optional(t.input, RUN_PATH_SIZE, list, e) ||
        !expand_checked(t.pif, RUN_PATH_SIZE, list, e, false))
      return 0;
    RedirectionParameterFile p;
    p.redirect_output = e.stdout_redirection != 0;
    p.redirect_input = e.stdin_redirection != 0;
    p.redirect_error = e.stderr_redirection != 0;
    p.output_file = planned_target(t.output, p.redirect_output);
    p.input_file = p.redirect_input && !t.input.text.empty() ? t.input.text : REDIRECTION_NO_FILE;
    p.error_file = planned_target(t.error, p.redirect_error);
    p.status_file = REDIRECTION_NO_FILE;
    p.command_line = t.command.text;
    if (!oem_parameter_file(p, parameter_lines)) return refuse(e);
  }

  retire_last_run(list);
  // start_watching acts only while watching is 0, so the old watch has to end here before the new
  // run can begin its own.
  if (list.watching) {
    list.watching = 0;
    if (host.watch) host.watch(false);
  }

  if (redirect) {
    std::string status, parameters;
    if (!host.temp_file_name || !host.temp_file_name(status) || !host.temp_file_name(parameters))
      return temp_file_failed(e);
    // Recorded before anything is written, so that after a failure below the next run finds the
    // names and deletes the files.
    copy_field(list.status_file, status);
    copy_field(list.parameter_file, parameters);
    RedirectionParameterFile& p = parameter_lines;
    // The condition below runs from left to right: take_target has to put a temporary name into
    // its line before the file is formatted, and the bytes must exist before they are written.
    std::string bytes;
    if (!to_oem_exactly(status, p.status_file) ||
        !take_target(t.output, p.redirect_output, result_is_stdout, list, p.output_file) ||
        !take_target(t.error, p.redirect_error, result_is_stderr, list, p.error_file) ||
        !format_redirection_parameter_file(p, bytes).ok() || !host.write_file ||
        !host.write_file(parameters, bytes))
      return temp_file_failed(e);
  }

  const std::string kept = call(host.current_directory);
  // The full names below are made, and the program is started, while its working directory is the
  // current one. The editor's own directory comes back afterwards, also when the start failed.
  if (host.change_directory) host.change_directory(t.directory.text);
  copy_field(list.show_file, full(t.show.text));
  // The name is still empty unless take_target filled it. retire_last_run has set the temporary
  // flag to 0, so a result file named directly is kept after the run.
  if (!list.run_result_file[0] && !t.result.text.empty() && !result_is_stdout && !result_is_stderr)
    copy_field(list.run_result_file, t.result.text);
  if (list.run_result_file[0]) copy_field(list.run_result_file, full(list.run_result_file));

  const ChildShow show = e.run_minimized ? ChildShow::minimized : ChildShow::normal;
  const ChildProcess& child = child_process();
  void* process = nullptr;
  if (redirect) {
    // The runner gets only the name of the parameter file, in quotes because a path may hold
    // blanks; the command itself is a line in that file.
    const std::string quoted = std::string("\"") + list.parameter_file + "\"";
    if (child.start) process = child.start(runner_program(t.pif.text).c_str(), quoted.c_str(), show);
  } else if (!program.empty() && child.start) {
    process = child.start(program.c_str(), arguments.c_str(), show);
  }
  if (process) {
    list.program_process = process;
    start_watching(e, list);
  }
  if (host.change_directory && !kept.empty()) host.change_directory(kept);
  list.last_program = static_cast<std::uint16_t>(index);
  return process ? 1 : 0;
}

void poll_program_end(ProgramList& list) {
  const ChildProcess& child = child_process();
  sweep_unwatched(list, false);
  if (!list.watching) return;
  if (list.program_process && child.ended && !child.ended(list.program_process)) return;
  if (list.program_process && child.close) child.close(list.program_process);
  // The state is reset before the message box opens, so a poll that arrives while it is shown
  // finds watching at 0 and returns without handling the end twice.
  list.program_process = nullptr;
  list.watching = 0;
  const ProgramRunHost& host = installed_host;
  // The index is checked against count before use; with no entry the result file is still taken
  // over, as OEM text, but no window is opened for it.
  const ProgramEntry* e = list.last_program < list.count ? list.entries[list.last_program] : nullptr;
  if (e) {
    if (e->termination_message)
      message_box(IDS_MSG_PROGRAM_TERMINATED, BOX_OK | BOX_ICON_ASTERISK, 0, plain_name(*e).c_str());
    if (e->show_file && host.open_show_file) host.open_show_file(list.show_file);
  }
  if (list.run_result_file[0]) {
    // The result shown so far is replaced. Its file is deleted if it was temporary, except when
    // the new result has the same name, since that would delete the new one.
    if (list.result_is_temporary && list.result_file[0] &&
        std::strcmp(list.result_file, list.run_result_file) != 0)
      delete_named(list.result_file);
    copy_field(list.result_file, list.run_result_file);
    list.result_is_temporary = list.run_result_is_temporary;
    // The file now belongs to result_file; a name left here would let files_of_last_run delete a
    // temporary file that is being shown.
    list.run_result_file[0] = '\0';
    list.run_result_is_temporary = 0;
    list.result_stream_flags = e && e->result_is_ansi ? 0 : RESULT_STREAM_OEM;
    // For an open window the stored caret is left alone; otherwise it goes to 0, since the
    // position kept belongs to the old result.
    if (host.result_window_open && host.result_window_open()) {
      if (host.reload_result_window) host.reload_result_window();
    } else {
      list.result_line = 0;
      list.result_column = 0;
      bool show = e && e->show_result_file;
      if (show && e->dont_show_result_if_empty) {
        // A negative value, also used when there is no callback, and a leading Ctrl+Z both count
        // as an empty result.
        const int first = host.first_byte ? host.first_byte(list.result_file) : -1;
        show = first >= 0 && first != CTRL_Z;
      }
      if (show && host.show_result_window) host.show_result_window();
    }
  }
  if (host.watch) host.watch(false);
  if (host.check_changed_files) host.check_changed_files();
}

bool program_is_watched() { return program_list && program_list->watching != 0; }

void delete_run_files(ProgramList& list) {
  const ChildProcess& child = child_process();
  sweep_unwatched(list, true);
  // A program still running keeps its files, as it may be using them; only its handle is closed.
  const bool running = list.program_process && child.ended && !child.ended(list.program_process);
  if (!running) {
    for (const std::string& f : files_of_last_run(list)) delete_named(f);
    clear_last_run_names(list);
  }
  if (list.program_process && child.close) child.close(list.program_process);
  list.program_process = nullptr;
  if (list.result_is_temporary && list.result_file[0]) {
    delete_named(list.result_file);
    list.result_file[0] = '\0';
    list.result_is_temporary = 0;
  }
}

int close_program_runs(ProgramList& list, const char* settings_file) {
  // The deletion comes first because it empties the name of a temporary result. The settings then
  // receive either an empty name or a file that outlives the session, which load_program_list
  // reads back.
  delete_run_files(list);
  if (!settings_file) return 1;
  return write_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_RESULT_FILE, list.result_file,
                              settings_file) ? 1 : 0;
}

}  // namespace zent
