// Starting a transfer run, portable part: symbolic names, batch escaping, the dispatch by product and the DOS products' command files.
#include "transfer/ft_start.h"

#include <cstring>

#include "core/platform/codepage.h"
#include "transfer/ft_entries.h"
#include "transfer/langres.h"

namespace zent {
namespace {

const char* or_empty(const char* text) { return text ? text : ""; }

// The values the symbolic names stand for, taken from one local path.
struct SymbolicValues {
  std::string name, ext, file, path, drive, full, remote;
};

SymbolicValues symbolic_values(const char* local_file, const char* remote_file) {
  SymbolicValues v;
  v.full = or_empty(local_file);
  v.file = file_name_part(v.full.c_str());
  const std::size_t dot = v.file.find('.');
  v.name = v.file.substr(0, dot);
  v.ext = dot == std::string::npos ? std::string() : v.file.substr(dot + 1);
  const std::size_t slash = v.full.rfind('\\');
  if (slash != std::string::npos) {
    v.path = v.full.substr(0, slash);
    // A root ("C:\" or "\") keeps its backslash.
    if (v.path.empty() || v.path.back() == ':') v.path = v.full.substr(0, slash + 1);
  }
  v.drive = v.full.substr(0, 2);
  v.remote = or_empty(remote_file);
  return v;
}

// The names in the order they are tried at a position; none is a prefix of another.
struct SymbolicName {
  const char* text;
  std::string SymbolicValues::*value;
  int group;  // 0 always, 1 with local path names, 2 with remote names
};
const SymbolicName kNames[] = {
    {"%1", &SymbolicValues::name, 0},          {"%LOCNAME%", &SymbolicValues::name, 0},
    {"%2", &SymbolicValues::ext, 0},           {"%LOCEXT%", &SymbolicValues::ext, 0},
    {"%LOCFILE%", &SymbolicValues::file, 0},   {"%LOCPATH%", &SymbolicValues::path, 1},
    {"%LOCDRIVE%", &SymbolicValues::drive, 1}, {"%LOCFULLNAME%", &SymbolicValues::full, 1},
    {"%3", &SymbolicValues::remote, 2},        {"%REMFILE%", &SymbolicValues::remote, 2},
};

// One pass over `text`: `insert(value, in_quotes)` appends a replaced name's value (false
// refuses), every other character is appended as it is. The quoting state follows the
// double quotes of the text itself.
template <typename Insert>
bool expand_with(const char* text, const char* local_file, const char* remote_file, bool with_remote,
                 bool with_local_path, std::string* out, Insert insert) {
  const SymbolicValues values = symbolic_values(local_file, remote_file);
  out->clear();
  bool quoted = false;
  for (const char* p = or_empty(text); *p;) {
    const SymbolicName* found = nullptr;
    if (*p == '%') {
      for (const SymbolicName& n : kNames) {
        if ((n.group == 1 && !with_local_path) || (n.group == 2 && !with_remote)) continue;
        if (std::strncmp(p, n.text, std::strlen(n.text)) == 0) {
          found = &n;
          break;
        }
      }
    }
    if (found) {
      if (!insert(values.*(found->value), quoted)) return false;
      p += std::strlen(found->text);
    } else {
      if (*p == '"') quoted = !quoted;
      out->push_back(*p++);
    }
    if (out->size() > kSymbolicResultMax) return false;
  }
  return true;
}

bool is_batch_special(char c) { return c == '&' || c == '|' || c == '<' || c == '>' || c == '^'; }

}  // namespace

std::string expand_symbolic_names(const char* text, const char* local_file, const char* remote_file,
                                  bool with_remote, bool with_local_path, bool* fits) {
  std::string out;
  const bool ok = expand_with(text, local_file, remote_file, with_remote, with_local_path, &out,
                              [&](const std::string& value, bool) {
                                out += value;
                                return true;
                              });
  if (fits) *fits = ok;
  if (!ok) out.clear();
  return out;
}

FieldProblem expand_symbolic_names_for_batch(const char* text, const char* local_file, const char* remote_file,
                                             bool with_remote, bool with_local_path, std::string* out) {
  std::string escaped;
  FieldProblem problem = FieldProblem::none;
  const bool ok = expand_with(text, local_file, remote_file, with_remote, with_local_path, out,
                              [&](const std::string& value, bool quoted) {
                                problem = escape_batch_field(value, quoted, &escaped);
                                if (problem != FieldProblem::none) return false;
                                *out += escaped;
                                return true;
                              });
  if (ok) return FieldProblem::none;
  out->clear();
  // expand_with stops either for a refused value or for a result beyond the limit.
  return problem != FieldProblem::none ? problem : FieldProblem::too_long;
}

// --- Escaping -------------------------------------------------------------------------------

bool has_control_character(const std::string& text) {
  for (unsigned char c : text)
    if (c < 32 || c == 127) return true;
  return false;
}

FieldProblem escape_batch_field(const std::string& field, bool quoted, std::string* out) {
  std::string result;
  result.reserve(field.size() + 8);
  for (char c : field) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return FieldProblem::control_character;
    if (c == '"') return FieldProblem::quote;
    if (!quoted && c == ' ') return FieldProblem::blank;
    if (c == '%') {
      result += "%%";
      continue;
    }
    if (!quoted && is_batch_special(c)) result.push_back('^');
    result.push_back(c);
  }
  *out = std::move(result);
  return FieldProblem::none;
}

std::string batch_library_path(const std::string& path) {
  bool quote = false;
  std::string body;
  for (char c : path) {
    if (c == ' ' || is_batch_special(c) || c == '(' || c == ')') quote = true;
    if (c == '%') body.push_back('%');
    body.push_back(c);
  }
  return quote ? "\"" + body + "\"" : body;
}

FieldProblem local_path_for_command_line(const std::string& path, const ShortPathSeam& short_path,
                                         std::string* out) {
  if (has_control_character(path)) return FieldProblem::control_character;
  if (path.find('"') != std::string::npos) return FieldProblem::quote;
  if (path.find(' ') == std::string::npos) {
    *out = path;
    return FieldProblem::none;
  }
  std::string short_form;
  if (!short_path || !short_path(path, &short_form) || short_form.empty() ||
      short_form.find(' ') != std::string::npos)
    return FieldProblem::blank_without_short_form;
  *out = short_form;
  return FieldProblem::none;
}

FieldProblem check_script_field(const std::string& field) {
  if (has_control_character(field)) return FieldProblem::control_character;
  return field.find(' ') == std::string::npos ? FieldProblem::none : FieldProblem::blank;
}

// --- Dispatch -------------------------------------------------------------------------------

StartRoute start_route(TransferProduct product) {
  switch (product) {
    case TransferProduct::log_ft_qlt:
    case TransferProduct::log_ft_tcp:
      return StartRoute::job_files;
    case TransferProduct::torvan:
      return StartRoute::job_library;
    case TransferProduct::wft_qlt:
    case TransferProduct::wft_tcp:
    case TransferProduct::ftos:
      return StartRoute::program_per_file;
    case TransferProduct::durmex:
    case TransferProduct::dft:
    case TransferProduct::kova:
    case TransferProduct::rdac:
    case TransferProduct::lan_schneider:
    case TransferProduct::lan_excelan:
      return StartRoute::dos_command_file;
    case TransferProduct::none:
      break;
  }
  return StartRoute::none;
}

// --- DOS command files ------------------------------------------------------------------------

std::string join_batch_lines(const std::vector<std::string>& lines) {
  std::string out;
  std::size_t total = 0;
  for (const std::string& line : lines) total += line.size() + 2;
  out.reserve(total);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  // Every line goes to the DOS programs in the OEM set; the conversion keeps the length.
  ansi_to_oem_buff(out.data(), out.data(), out.size());
  return out;
}

namespace {

// The builder of one start: collects lines and remembers the first refusal.
class DosBuilder {
 public:
  DosBuilder(const DosBatchInput& input, const DosBatchEnvironment& env)
      : in_(input), env_(env), opt_(*input.options) {}

  DosCommandFiles build() {
    switch (in_.product) {
      case TransferProduct::durmex:
      case TransferProduct::kova:
      case TransferProduct::dft:
        build_with_error_branches();
        break;
      case TransferProduct::rdac:
        build_rdac();
        break;
      case TransferProduct::lan_schneider:
        build_schneider();
        break;
      default:  // lan_excelan: the only DOS product left (build_dos_command_files lets no other in)
        build_excelan();
        break;
    }
    if (result_.problem != FieldProblem::none) return result_;
    result_.ok = true;
    result_.ft_bat = join_batch_lines(bat_);
    if (!bat1_.empty()) result_.ft1_bat = join_batch_lines(bat1_);
    return result_;
  }

 private:
  bool failed() const { return result_.problem != FieldProblem::none; }

  void refuse(FieldProblem problem) {
    if (failed()) return;
    result_.problem = problem;
    result_.refused_entry = in_options_ ? 0 : number_;
    result_.refused_in_options = in_options_;
    result_.refused_local_file = entry_ && !in_options_ ? entry_->local_file : "";
  }

  // Runs `write` with its refusals charged to the file-transfer settings rather than to a
  // transfer or the pre- and post-processing: the user is sent to the field that holds them.
  template <typename Write>
  auto from_options(Write write) {
    in_options_ = true;
    auto result = write();
    in_options_ = false;
    return result;
  }

  // A user's batch command (pre-, post-processing): as typed, one line.
  void user_command(std::vector<std::string>* lines, const char* command) {
    const std::string text = or_empty(command);
    if (text.empty()) return;
    if (has_control_character(text)) return refuse(FieldProblem::control_character);
    lines->push_back(text);
  }

  // A data field for a batch line.
  std::string field(const std::string& text, bool quoted) {
    std::string out;
    const FieldProblem p = escape_batch_field(text, quoted, &out);
    if (p != FieldProblem::none) refuse(p);
    return out;
  }

  // The local file of the current entry for a batch line (8.3 form when it has a blank).
  std::string local_for_batch() { return field(local_for_script(), false); }
  std::string local_for_script() {
    // The transfer line and both local commands name it: the 8.3 form is looked up once.
    if (!local_known_) {
      const FieldProblem p = local_path_for_command_line(entry_->local_file, env_.short_path, &local_);
      if (p != FieldProblem::none) {
        refuse(p);
        local_.clear();
      }
      local_known_ = true;
    }
    return local_;
  }

  // The remote file expanded without remote or path names.
  std::string expanded_remote() {
    bool fits = false;
    std::string out = expand_symbolic_names(entry_->remote_file, entry_->local_file, nullptr, false, false, &fits);
    if (!fits) refuse(FieldProblem::too_long);
    return out;
  }

  // A remote follow-up command for a batch line, expanded with remote names, inside quotes.
  std::string remote_command(const char* command, const std::string& remote) {
    bool fits = false;
    const std::string text = expand_symbolic_names(command, entry_->local_file, remote.c_str(), true, false, &fits);
    if (!fits) refuse(FieldProblem::too_long);
    return field(text, true);
  }

  // A local follow-up command, expanded with local path names from the path the transfer
  // line names (its 8.3 form when it has a blank); the inserted names escaped.
  void write_local_command(const char* command) {
    if (!*command) return;
    if (has_control_character(command)) return refuse(FieldProblem::control_character);
    const std::string local = local_for_script();
    if (failed()) return;
    std::string out;
    const FieldProblem p = expand_symbolic_names_for_batch(command, local.c_str(), nullptr, false, true, &out);
    if (p != FieldProblem::none) return refuse(p);
    if (!out.empty()) bat_.push_back(out);
  }

  // Calls `each` for every entry that runs, with its number set.
  template <typename Each>
  void for_each_run(Each each) {
    for (std::size_t i = 0; i < in_.entries.size() && !failed(); ++i) {
      const TransferEntry* e = in_.entries[i];
      if (!e || (!in_.all && !e->selected)) continue;
      entry_ = e;
      number_ = i + 1;
      local_known_ = false;
      each(*e);
    }
    entry_ = nullptr;
    number_ = 0;
  }

  std::string transfer_line(const TransferEntry& e) {
    const TransferProduct p = in_.product;
    const bool durmex = p == TransferProduct::durmex;
    std::string line;
    if (*opt_.dos_command) {
      if (has_control_character(opt_.dos_command))
        from_options([&] { refuse(FieldProblem::control_character); return 0; });
      line = opt_.dos_command;
    } else {
      line = durmex ? "DOSXMV" : p == TransferProduct::kova ? "NCOPY" : "DFT";
    }
    line += " -";
    if (e.compress) line += "k";
    if (e.text)
      line += "t";
    else
      line += (!durmex && e.compress) ? "bf" : "b";
    line += e.overwrite ? "o " : "n ";
    const std::string remote = expanded_remote();
    const std::string host_remote = field(entry_or_option(e.host, opt_.partner), false) + "!" + field(remote, false);
    if (e.send)
      line += local_for_batch() + " " + host_remote;
    else
      line += host_remote + " " + local_for_batch();
    if (e.use_profile) {
      line += " \"" + field(entry_or_option(e.profile, opt_.profile), true) + "\"";
    } else {
      line += " " + field(e.user_id, false) + "," + field(e.account, false);
      const std::string password = entry_or_option(e.logon_password, opt_.logon_password);
      if (!password.empty()) line += "," + field(password, false);
    }
    if (*e.file_password) line += (durmex ? " -p=" : " -p") + field(e.file_password, false);
    const char* success = remote_success(e);
    const char* failure = remote_failure(e);
    if (*success) line += durmex ? " -rs=\"" + remote_command(success, remote) + "\""
                                 : " \"-s" + remote_command(success, remote) + "\"";
    if (*failure) line += durmex ? " -rf=\"" + remote_command(failure, remote) + "\""
                                 : " \"-f" + remote_command(failure, remote) + "\"";
    return line;
  }

  void build_with_error_branches() {
    const std::string temp_ask = batch_library_path(env_.temp_ask);
    bat_.push_back("@echo off");
    bat_.push_back("copy " + batch_library_path(env_.library_ask) + " " + temp_ask + " >nul");
    user_command(&bat_, in_.pre_processing.c_str());
    // The answer that ends the run: the character code of the first letter of "n".
    const char letter = env_.answer_no.empty() ? 'n' : env_.answer_no[0];
    const int no_code = static_cast<unsigned char>(letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter);
    for_each_run([&](const TransferEntry& e) {
      const std::string n = std::to_string(number_);
      bat_.push_back(transfer_line(e));
      bat_.push_back("if errorlevel 1 goto " + n + "fail");
      write_local_command(local_success(e));
      bat_.push_back("goto " + n + "end");
      bat_.push_back(":" + n + "fail");
      write_local_command(local_failure(e));
      bat_.push_back(temp_ask + env_.ask_question);
      bat_.push_back("if errorlevel " + std::to_string(no_code + 1) + " goto " + n + "end");
      bat_.push_back("if errorlevel " + std::to_string(no_code) + " goto ende");
      bat_.push_back(":" + n + "end");
    });
    bat_.push_back(":ende");
    user_command(&bat_, in_.post_processing.c_str());
    bat_.push_back("del " + temp_ask + " >nul");
    bat_.push_back("del " + batch_library_path(env_.ft_bat));
  }

  void build_rdac() {
    user_command(&bat_, in_.pre_processing.c_str());
    for_each_run([&](const TransferEntry& e) {
      std::string line = "RDAC ";
      line += e.send ? "put " : "get ";
      line += local_for_batch() + " " + field(entry_or_option(e.host, opt_.partner), false) + " ";
      // Expanded like every other product's remote name: unexpanded, the interpreter would
      // take %LOCNAME% and %1 for its own variables.
      line += field(expanded_remote(), false);
      line += e.overwrite ? " o " : " n ";
      line += field(e.user_id, false);
      const std::string password = entry_or_option(e.logon_password, opt_.logon_password);
      if (!password.empty()) line += " " + field(password, false);
      line += " #";
      bat_.push_back(line);
    });
    bat_.push_back("RDMAIN s 1");
    bat_.push_back(":ende");
    user_command(&bat_, in_.post_processing.c_str());
    bat_.push_back("del " + batch_library_path(env_.ft_bat));
  }

  // A field of the ftp script (read by ftp, not by the interpreter).
  std::string script(const std::string& text) {
    const FieldProblem p = check_script_field(text);
    if (p != FieldProblem::none) refuse(p);
    return text;
  }

  void build_schneider() {
    bat_.push_back("acct " + from_options([&] { return script(opt_.account); }));
    for_each_run([&](const TransferEntry& e) {
      const std::string remote = script(expanded_remote());
      if (e.send)
        bat_.push_back("put " + local_for_script() + " " + remote);
      else
        bat_.push_back("get " + remote + " " + local_for_script());
    });
    bat_.push_back("quit");
    user_command(&bat1_, in_.pre_processing.c_str());
    const std::string login = from_options([&] {
      const std::string password = *opt_.logon_password ? field(opt_.logon_password, false) : "\"\"";
      return field(opt_.user_id, false) + " " + password + " " + field(opt_.partner, false);
    });
    bat1_.push_back("FTP -u " + login + " take " + batch_library_path(env_.ft_bat));
    finish_runner();
  }

  void finish_runner() {
    user_command(&bat1_, in_.post_processing.c_str());
    bat1_.push_back("del " + batch_library_path(env_.ft_bat));
    bat1_.push_back("del " + batch_library_path(env_.ft1_bat));
  }

  void build_excelan() {
    std::string host, user, account, password;  // written last
    bool opened = false;
    for_each_run([&](const TransferEntry& e) {
      const std::string h = script(entry_or_option(e.host, opt_.partner));
      const std::string u = script(entry_or_option(e.user_id, opt_.user_id));
      const std::string a = script(entry_or_option(e.account, opt_.account));
      const std::string pw = script(entry_or_option(e.logon_password, opt_.logon_password));
      bool open = false;
      if (!opened || h != host) {
        // ftp refuses an open while a connection stands: close the one to the earlier host.
        if (opened) bat_.push_back("close");
        bat_.push_back("open " + h);
        open = opened = true;
      }
      // A new connection always needs its login.
      const bool same_login = !user.empty() && !account.empty() && !password.empty() && user == u &&
                              account == a && password == pw;
      if (open || !same_login) {
        std::string line = "user " + u;
        if (!pw.empty()) line += " " + pw;
        if (!a.empty()) line += " " + a;
        bat_.push_back(line);
      }
      bat_.push_back(e.text ? "ascii" : "binary");
      if (e.send) {
        // ftp stores the file under the name the put line gives: the remote name may only be
        // left out when that is the local file's own name, not its 8.3 form.
        const std::string written = local_for_script();
        std::string line = "put " + written;
        const std::string stored = e.remote_file;
        const bool own_name = std::string(file_name_part(written.c_str())) == file_name_part(e.local_file);
        if (!own_name || (stored != file_name_part(e.local_file) && stored != "%LOCFILE%" && stored != "%1.%2"))
          line += " " + script(expanded_remote());
        bat_.push_back(line);
      } else {
        bat_.push_back("get " + script(expanded_remote()) + " " + local_for_script());
      }
      host = h;
      user = u;
      account = a;
      password = pw;
    });
    bat_.push_back("bye");
    user_command(&bat1_, in_.pre_processing.c_str());
    bat1_.push_back("FTP < " + batch_library_path(env_.ft_bat));
    finish_runner();
  }

  const DosBatchInput& in_;
  const DosBatchEnvironment& env_;
  const TransferOptions& opt_;
  std::vector<std::string> bat_, bat1_;
  DosCommandFiles result_;
  const TransferEntry* entry_ = nullptr;
  std::size_t number_ = 0;
  bool in_options_ = false;
  std::string local_;  // the current entry's local path as the lines name it
  bool local_known_ = false;
};

}  // namespace

DosCommandFiles build_dos_command_files(const DosBatchInput& input, const DosBatchEnvironment& env) {
  if (!input.options || start_route(input.product) != StartRoute::dos_command_file) return DosCommandFiles{};
  return DosBuilder(input, env).build();
}

unsigned field_problem_string_id(FieldProblem problem) {
  switch (problem) {
    case FieldProblem::control_character:
    case FieldProblem::quote:
      return 4300;
    case FieldProblem::too_long:
      return 4400;
    case FieldProblem::blank_without_short_form:
      return 4500;
    case FieldProblem::blank:
      return 4700;
    case FieldProblem::none:
      break;
  }
  return 0;
}

}  // namespace zent
