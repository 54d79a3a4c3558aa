// The job files, job records, program command files and command lines of the job and program transfer products, and what a program's end means for the run.
#include "transfer/ft_jobs.h"

#include <cstdio>
#include <cstring>

#include "transfer/langres.h"

namespace zent {
namespace {

// Null counts as empty, so the optional fields and options below need no null test of their own.
bool empty(const char* text) { return !text || !*text; }

// Collects the lines of a job or command file, each ending in CR LF, and remembers the first
// text that cannot be passed on.
class LineWriter {
 public:
  // Clearing here drops whatever the caller's string held before. The writer keeps only the
  // pointer, so the string must outlive it.
  explicit LineWriter(std::string* out) : out_(out) { out_->clear(); }
  bool ok() const { return problem_ == FieldProblem::none; }
  FieldProblem problem() const { return problem_; }
  // The first problem wins. Later lines are still appended after a refusal, which does no harm
  // because finish throws the whole text away.
  void fail(FieldProblem p) {
    if (ok()) problem_ = p;
  }
  // A line made of `key` and `value` as they stand.
  void line(const std::string& key, const std::string& value = std::string()) {
    // A CR or LF inside the value would end the line early and let the rest be read as another
    // option. Only the value is checked, so keys must be fixed text.
    if (has_control_character(value)) fail(FieldProblem::control_character);
    out_->append(key).append(value).append("\r\n");
  }
  // `key` and `value` between `open` and `close` quotes: a '"' inside would end them early.
  void quoted(const std::string& key, const std::string& value, char open = '"', char close = '"') {
    // Tested before line looks for control characters, so a value with both problems is reported
    // as quote.
    if (value.find(close) != std::string::npos) fail(FieldProblem::quote);
    line(key, open + value + close);
  }
  // The expansion of `text`; empty after a refusal.
  std::string expand(const char* text, const TransferEntry& entry, ExpandMode mode,
                     std::size_t limit = 0) {
    std::string value;
    // A limit of 0 means no limit. After a refusal the value is still empty, and the line made
    // from it goes with the rest in finish.
    FieldProblem p = expand_for_transfer(text, entry, mode, limit, &value);
    if (p != FieldProblem::none) fail(p);
    return value;
  }

 private:
  std::string* out_;
  FieldProblem problem_ = FieldProblem::none;
};

// All or nothing: the caller gets either the complete text or an empty string with the first
// problem. The problem is stored on success too, as none.
bool finish(const LineWriter& writer, std::string* out, FieldProblem* problem) {
  if (problem) *problem = writer.problem();
  if (!writer.ok()) out->clear();
  return writer.ok();
}


// Copies `value` into a field of N bytes; false when it does not fit with its NUL.
template <std::size_t N>
bool put_field(char (&field)[N], const std::string& value) {
  // A length equal to N is refused because the NUL needs the last byte: a field of 9 bytes takes 8
  // characters.
  if (value.size() >= N) return false;
  std::memcpy(field, value.c_str(), value.size() + 1);
  return true;
}

std::string quoted_if_blank(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : '"' + path + '"';
}

}  // namespace

// Only the last step fills the output, so every refusal leaves it empty. Remote mode takes two
// passes: the entry's remote file name is expanded first, and the result then stands in for the
// remote name inside the text. The other modes pass an empty remote name.
FieldProblem expand_for_transfer(const char* text, const TransferEntry& entry, ExpandMode mode,
                                 std::size_t limit, std::string* out) {
  out->clear();
  bool fits = true;
  std::string remote;
  if (mode == ExpandMode::remote) {
    // The remote name passed here is empty, since this call is what produces it.
    remote = expand_symbolic_names(entry.remote_file, entry.local_file, "", false, false, &fits);
    if (!fits) return FieldProblem::too_long;
  }
  std::string value = expand_symbolic_names(text, entry.local_file, remote.c_str(),
                                            mode == ExpandMode::remote,
                                            mode == ExpandMode::local_path, &fits);
  // The limit counts characters without the NUL and applies to the expanded text, so a short text
  // can still be refused once file names are put in. Length is tested before control characters.
  if (!fits || (limit && value.size() > limit)) return FieldProblem::too_long;
  // Checked after the expansion, because the names put in can bring control characters that the
  // text itself did not have.
  if (has_control_character(value)) return FieldProblem::control_character;
  *out = std::move(value);
  return FieldProblem::none;
}

// The job text, the job record and both command lines take the profile from here, so they agree on
// which one applies.
const char* effective_profile(const TransferEntry& entry, const TransferOptions& options) {
  return entry_or_option(entry.profile, options.profile);
}
const char* effective_logon_password(const TransferEntry& entry, const TransferOptions& options) {
  return entry_or_option(entry.logon_password, options.logon_password);
}

// --- LOG-FT job files -------------------------------------------------------------------------

bool logft_job_text(const TransferEntry& e, const TransferOptions& o, bool qlt, std::string* out,
                    FieldProblem* problem) {
  LineWriter w(out);
  if (qlt) {
    w.quoted("-connect ", e.vnx_command);
  } else {
    const std::string host = e.host;
    // The host may carry a port after '!': "HOST1!1100" gives "-rinet HOST1" and "-rport 1100".
    // Without '!' the position is npos, and substr takes the whole host.
    const std::size_t bang = host.find('!');
    w.line("-rinet ", host.substr(0, bang));
    // The test is needed because npos + 1 wraps to 0, which would write the whole host as the
    // port.
    if (bang != std::string::npos) w.line("-rport ", host.substr(bang + 1));
  }
  if (uses_profile(e)) {
    w.quoted("-ident ", effective_profile(e, o));
  } else {
    // The parts are told apart by position, so the account's comma is written even when the
    // account is empty: user U1 with password pw gives "U1,,pw". The password and its comma are
    // left out together.
    std::string ident = std::string(e.user_id) + "," + e.account;
    if (!empty(effective_logon_password(e, o))) ident += std::string(",") + effective_logon_password(e, o);
    w.quoted("-ident ", ident);
  }
  w.line("-remote ", w.expand(e.remote_file, e, ExpandMode::plain));
  if (!empty(e.file_password)) w.quoted("-password ", e.file_password);
  w.quoted("-local ", e.local_file);
  w.line("-trans ", e.send ? "S" : "R");
  w.line("-data ", e.text ? "t" : "b");
  w.line("-write ", e.overwrite ? "r" : "n");
  w.line("-compress ", e.compress ? "y" : "n");
  // The quote check sees the expanded command, so a '"' that comes in with a file name is refused
  // as well. Remote commands are expanded in remote mode, the local ones below in local_path mode.
  if (!empty(remote_success(e))) w.quoted("-success ", w.expand(remote_success(e), e, ExpandMode::remote));
  if (!empty(remote_failure(e))) w.quoted("-fail ", w.expand(remote_failure(e), e, ExpandMode::remote));
  if (!empty(local_success(e))) w.quoted("-usuccess ", w.expand(local_success(e), e, ExpandMode::local_path));
  if (!empty(local_failure(e))) w.quoted("-ufail ", w.expand(local_failure(e), e, ExpandMode::local_path));
  return finish(w, out, problem);
}

// The number becomes four lower-case hex digits: directory C:\TMP, number 26 and extension ".*"
// give C:\TMP\~ft001a.*. An empty or null directory gets no backslash, which keeps the path
// relative instead of pointing at the root.
std::string job_file_path(const char* directory, std::uint16_t number, const char* extension) {
  std::string path = directory ? directory : "";
  if (!path.empty() && path.back() != '\\') path += '\\';
  char name[16];
  std::snprintf(name, sizeof name, "~ft%04x", static_cast<unsigned>(number));
  return path + name + (extension ? extension : "");
}

std::string job_file_pattern(const char* directory, std::uint16_t number) {
  return job_file_path(directory, number, ".*");
}

std::uint16_t find_free_job_number(const char* directory, const JobFileExists& exists,
                                   std::uint16_t first) {
  // 0 is the answer for no free number, so the search never tries it and a first of 0 starts at 1.
  // The counter is wider than the job number, so stepping past the last one cannot wrap to 0 and
  // loop forever. Numbers below first are not tried.
  for (std::uint32_t n = first ? first : 1; n <= kLastJobNumber; ++n) {
    // The pattern covers every extension, so one leftover file of any kind keeps its number taken.
    if (!exists(job_file_pattern(directory, static_cast<std::uint16_t>(n)))) {
      return static_cast<std::uint16_t>(n);
    }
  }
  return 0;
}

// --- The job record ---------------------------------------------------------------------------

bool fill_torvan_job(const TransferEntry& e, const TransferOptions& o, TorvanJob* job,
                     FieldProblem* problem) {
  // Fields that are not filled below, such as the user and account of an entry with a profile,
  // stay all NUL.
  std::memset(job, 0, sizeof *job);
  FieldProblem p = FieldProblem::none;
  auto expanded = [&](auto& field, const char* text, ExpandMode mode) {
    std::string value;
    // The limit leaves room for the NUL, so put_field cannot fail after a successful expansion.
    FieldProblem q = expand_for_transfer(text, e, mode, sizeof field - 1, &value);
    if (q == FieldProblem::none) put_field(field, value);
    else if (p == FieldProblem::none) p = q;
  };
  // For fields taken as they stand, with null stored as empty. Like expanded, it records only the
  // first problem and lets the remaining fields be filled.
  auto plain = [&](auto& field, const char* text) {
    std::string value = text ? text : "";
    if (has_control_character(value)) {
      if (p == FieldProblem::none) p = FieldProblem::control_character;
    } else if (!put_field(field, value) && p == FieldProblem::none) {
      p = FieldProblem::too_long;
    }
  };
  job->compress = e.compress ? 1 : 0;
  // The product takes partner names of at most eight characters: a longer one is cut.
  std::string partner = entry_or_option(e.host, o.partner);
  // Cutting before the call means a long partner name never ends in too_long, unlike the other
  // fields.
  plain(job->partner, partner.substr(0, sizeof job->partner - 1).c_str());
  job->direction = e.send ? kTorvanSend : kTorvanReceive;
  plain(job->local_file, e.local_file);
  expanded(job->remote_file, e.remote_file, ExpandMode::plain);
  expanded(job->remote_success, remote_success(e), ExpandMode::remote);
  expanded(job->remote_failure, remote_failure(e), ExpandMode::remote);
  expanded(job->local_success, local_success(e), ExpandMode::plain);
  expanded(job->local_failure, local_failure(e), ExpandMode::plain);
  job->file_type = e.text ? kTorvanText : kTorvanBinary;
  job->overwrite = e.overwrite ? kTorvanOverwrite : kTorvanKeep;
  // One field serves for both the profile and the logon password. With a profile, user and account
  // stay empty.
  if (uses_profile(e)) {
    plain(job->password_or_profile, effective_profile(e, o));
  } else {
    plain(job->user_id, entry_or_option(e.user_id, o.user_id));
    plain(job->account, entry_or_option(e.account, o.account));
    plain(job->password_or_profile, effective_logon_password(e, o));
  }
  plain(job->file_password, e.file_password);
  job->version = 1;
  if (problem) *problem = p;
  // A refused record is wiped completely, so no half-filled job and no password is left in it.
  if (p != FieldProblem::none) std::memset(job, 0, sizeof *job);
  return p == FieldProblem::none;
}

// --- WFT and FTOS program runs ------------------------------------------------------------------

std::string program_directory(const TransferOptions& options, const char* environment_value) {
  // The directory from the options wins over the environment value. With neither, the result is
  // empty and gets no backslash, so the program name later stands without a path.
  std::string dir = !empty(options.product_directory) ? options.product_directory
                    : environment_value                 ? environment_value
                                                        : "";
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

const char* program_directory_variable(bool ftos) { return ftos ? "FTC97" : "WFTDIR"; }

// Several settings are written only when they differ from the unwritten case: receiving, text,
// compression and no overwriting. The profile and the logon password are not put in this file;
// wft_command_line passes them.
bool wft_command_file(const TransferEntry& e, const TransferOptions& o, bool tcpip, std::string* out,
                      FieldProblem* problem) {
  LineWriter w(out);
  if (!e.send) w.line("-dir from");
  w.line("-loc ", e.local_file);
  w.line("-rem ", w.expand(e.remote_file, e, ExpandMode::plain));
  if (e.text) w.line("-type char");
  w.line("-recf ", empty(o.wft_record_format) ? "v" : o.wft_record_format);
  w.line("-partner ", o.processor_name);
  w.line(tcpip ? "-hpar " : "-adr ", e.host);
  // With a profile there is no user line here, because wft_command_line gives the profile as
  // -user.
  if (!uses_profile(e)) {
    w.line("-user ", e.user_id);
    if (!empty(e.account)) w.line("-account ", e.account);
  }
  if (!empty(e.file_password)) w.line("-rempwd ", e.file_password);
  if (e.compress) w.line("-compr on");
  if (!e.overwrite) w.line("-mode n");
  if (!empty(remote_success(e))) w.line("-scmd ", w.expand(remote_success(e), e, ExpandMode::remote));
  if (!empty(remote_failure(e))) w.line("-fcmd ", w.expand(remote_failure(e), e, ExpandMode::remote));
  w.line("-batch on");
  w.line("-list on");
  if (tcpip) w.line("-spt off");
  if (!empty(o.wft_record_size)) w.line("-len ", o.wft_record_size);
  return finish(w, out, problem);
}

// Holds only what ftos_command_line does not pass: direction, file names, host, overwriting,
// profile and logon password are on the command line.
bool ftos_command_file(const TransferEntry& e, std::string* out, FieldProblem* problem) {
  LineWriter w(out);
  if (!uses_profile(e)) {
    w.line("u=", e.user_id);
    w.line("a=", e.account);
  }
  if (!e.text) w.line("ttr=BF");
  if (!empty(e.file_password)) w.line("fp=", e.file_password);
  bool command = false;
  if (!empty(remote_success(e))) {
    // The value stands between single quotes, so here an apostrophe in the expanded command
    // refuses it while a '"' passes.
    w.quoted("cmd=", w.expand(remote_success(e), e, ExpandMode::remote), '\'', '\'');
    command = true;
  }
  if (!empty(remote_failure(e))) {
    w.quoted("cmf=", w.expand(remote_failure(e), e, ExpandMode::remote), '\'', '\'');
    command = true;
  }
  // Written once, whether one or both of the commands are present.
  if (command) w.line("csys=R");
  return finish(w, out, problem);
}

namespace {

// A value for a command line: quoted when it holds a blank; a '"' or control character
// refuses it.
FieldProblem command_line_value(const std::string& value, std::string* out) {
  if (has_control_character(value)) return FieldProblem::control_character;
  if (value.find('"') != std::string::npos) return FieldProblem::quote;
  *out = quoted_if_blank(value);
  return FieldProblem::none;
}

// Appends `prefix` and the command-line form of `value`, keeping the first problem.
void append_value(std::string* line, const char* prefix, const std::string& value, FieldProblem* p) {
  std::string v;
  FieldProblem q = command_line_value(value, &v);
  // A refused value leaves only the prefix on the line; the recorded problem makes finish_line
  // discard it.
  if (q != FieldProblem::none && *p == FieldProblem::none) *p = q;
  line->append(prefix).append(v);
}

// The output is set only here, so a refused command line comes back empty and never in part.
bool finish_line(std::string&& line, FieldProblem p, std::string* out, FieldProblem* problem) {
  if (problem) *problem = p;
  if (p == FieldProblem::none) *out = std::move(line);
  else out->clear();
  return p == FieldProblem::none;
}

}  // namespace

bool wft_command_line(const std::string& program_dir, const std::string& command_file,
                      const TransferEntry& e, const TransferOptions& o, std::string* out,
                      FieldProblem* problem) {
  FieldProblem p = FieldProblem::none;
  std::string line = quoted_if_blank(program_dir + "WFT.EXE") + " -dfl " + quoted_if_blank(command_file);
  // The profile takes the -user option that the command file leaves out in this case. An empty
  // password adds no option.
  if (uses_profile(e)) {
    append_value(&line, " -user ", effective_profile(e, o), &p);
  } else if (!empty(effective_logon_password(e, o))) {
    append_value(&line, " -passwd ", effective_logon_password(e, o), &p);
  }
  return finish_line(std::move(line), p, out, problem);
}

bool ftos_command_line(const std::string& program_dir, const std::string& command_file,
                       const TransferEntry& e, const TransferOptions& o,
                       const char* current_directory, const ShortPathSeam& short_path,
                       std::uint32_t window, std::uint32_t message, std::string* out,
                       FieldProblem* problem) {
  FieldProblem p = FieldProblem::none;
  // The operands go by position: put or get, local file, host, remote file. An entry that sends
  // a.txt to HOST1 as B and overwrites starts as: FTD put a.txt HOST1 B -so
  std::string line = quoted_if_blank(program_dir + "FTD") + (e.send ? " put " : " get ");
  std::string local = shorten_to_current_directory(e.local_file, current_directory ? current_directory : "");
  std::string local_form;
  FieldProblem q = local_path_for_command_line(local, short_path, &local_form);
  // Nothing has been recorded yet at this point, so the problem can be assigned without the test
  // used further down.
  if (q != FieldProblem::none) p = q;
  append_value(&line, "", local_form, &p);
  append_value(&line, " ", e.host, &p);
  std::string remote;
  q = expand_for_transfer(e.remote_file, e, ExpandMode::plain, 0, &remote);
  // After a refusal the remote name is empty and append_value finds nothing wrong with it, so the
  // problem has to be kept here.
  if (q != FieldProblem::none && p == FieldProblem::none) p = q;
  append_value(&line, " ", remote, &p);
  line += e.overwrite ? " -so" : " -s";
  if (uses_profile(e)) {
    if (!empty(effective_profile(e, o))) append_value(&line, " u=", effective_profile(e, o), &p);
  } else if (!empty(effective_logon_password(e, o))) {
    append_value(&line, " p=", effective_logon_password(e, o), &p);
  }
  line += " -f" + quoted_if_blank(command_file);
  char win[32];
  // Two 32-bit numbers take at most ten digits each, so the text needs no more than 27 bytes with
  // its NUL.
  std::snprintf(win, sizeof win, " win=%u,%u", static_cast<unsigned>(window), static_cast<unsigned>(message));
  line += win;
  return finish_line(std::move(line), p, out, problem);
}

RunOutcome program_exit_outcome(std::uint32_t exit_code) {
  // Windows ends a process with such a code when an unhandled exception stops it, for example
  // 0xC0000005 for an access violation. The code then is not the program's own result. An exit
  // code of -1 arrives as 0xFFFFFFFF and also lands here.
  if (exit_code >= 0xC0000000u) return RunOutcome::no_report;
  switch (exit_code) {
    case 0: return RunOutcome::success;
    case 3: return RunOutcome::nothing_further;
    case 51:
    // This is 65535 as a 32-bit value, not -1, which the test above has already taken.
    case 0xFFFF: return RunOutcome::stop;
    default: return RunOutcome::error;
  }
}

// These results have their own meaning and must not go through program_exit_outcome: 1 is
// nothing_further here but an error there, and 3 and 51 are plain errors here.
RunOutcome ftos_outcome(std::uint32_t result) {
  switch (result) {
    case 0: return RunOutcome::success;
    case 1: return RunOutcome::nothing_further;
    default: return RunOutcome::error;
  }
}

}  // namespace zent
