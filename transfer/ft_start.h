// Starting a transfer run: which driver a product goes to, the symbolic names, the escaping of data in DOS batch lines, and the exact bytes of the DOS products' command files.
//
// Everything here is portable and works on plain records, so the command files are checked
// byte for byte natively; transfer/ft_start_win.h writes them into the temporary directory
// and starts the command interpreter on them.
//
// A batch line is read by the command interpreter before the product sees it, so every
// data field (file names, user, account, passwords, remote names and commands) is escaped:
// '%' is doubled everywhere, and outside double quotes '^' stands before '&', '|', '<', '>'
// and '^'. A field that cannot be written safely refuses the whole start with a message that
// names the transfer: a control character anywhere (CR LF would add a command), a '"'
// in any data field (inside quotes it would end them, outside it would open them), and a
// blank in a field outside quotes (it would split the field and shift every later one). Local
// follow-up, pre- and post-processing commands are the user's own batch commands and are
// written as typed; only the file names inserted into them are escaped (a local path as the
// transfer line names it, its 8.3 form when it has a blank) and only control characters
// refuse them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transfer/product_table.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_records.h"

namespace zent {

// The longest result of a symbolic-name expansion (the result buffer holds 1024 bytes).
constexpr std::size_t kSymbolicResultMax = 1023;

// Why a field or command cannot be written into a command file.
enum class FieldProblem {
  none,
  control_character,  // a byte below 32 or 127
  quote,              // a '"' in a data field
  too_long,           // an expansion beyond kSymbolicResultMax
  blank_without_short_form,  // a local path with a blank that has no 8.3 form
  blank,              // a blank in a data field that stands outside quotes
};

// Replaces the symbolic names of `text` for `local_file` (a full path) in ONE pass: each
// name found in the original text is replaced by its value, and inserted values are never
// searched again (a file named "%2.C" stays "%2.C"). Always replaced: %1 and %LOCNAME% (the
// name up to its first '.'), %2 and %LOCEXT% (what follows that '.'), %LOCFILE% (name with
// extension); with `with_local_path` also %LOCPATH% (directory without its last backslash,
// a root keeps it), %LOCDRIVE% (first two characters) and %LOCFULLNAME%; with `with_remote`
// also %3 and %REMFILE% (`remote_file`, which the caller has already expanded). Names are
// exact upper case. Null texts count as empty. When the result would be longer than
// kSymbolicResultMax it is refused, not cut: *fits (when given) becomes false and the
// result is empty; otherwise *fits becomes true.
std::string expand_symbolic_names(const char* text, const char* local_file, const char* remote_file,
                                  bool with_remote, bool with_local_path, bool* fits);

// The same expansion for a batch line: each inserted value is escaped for the quoting state
// of the text around it (see escape_batch_field); the text itself stays as written. The
// problem of the first inserted value that cannot be written, or too_long when the escaped
// result does not fit kSymbolicResultMax (then *out is empty); none otherwise.
FieldProblem expand_symbolic_names_for_batch(const char* text, const char* local_file, const char* remote_file,
                                             bool with_remote, bool with_local_path, std::string* out);

// --- Escaping -------------------------------------------------------------------------------

// Any byte below 32, or 127.
bool has_control_character(const std::string& text);

// A data field for a batch line, `quoted` when it stands between double quotes: '%' doubled,
// and outside quotes '^' before & | < > ^. Outside quotes a blank would split the field into
// two arguments and shift every later one, so it is refused there. Returns none and sets
// *out, or the problem.
FieldProblem escape_batch_field(const std::string& field, bool quoted, std::string* out);

// One of the library's own paths (its folder's ~ASK.COM, the temporary folder, the command
// files) for a batch line: in double quotes when it holds a blank or one of & | < > ^ ( ),
// '%' doubled. Paths with a control character or '"' do not come from the system.
std::string batch_library_path(const std::string& path);

// Gives the 8.3 form of an existing long path; false when there is none.
using ShortPathSeam = std::function<bool(const std::string& long_path, std::string* short_path)>;

// A local file for a batch, script or command line: as it is without a blank, else its 8.3
// form through `short_path` (refused when the seam is empty, fails or gives a form that
// still holds a blank).
FieldProblem local_path_for_command_line(const std::string& path, const ShortPathSeam& short_path,
                                         std::string* out);

// A field of an ftp script (read by ftp, not by the interpreter): a control character would
// add a command and a blank would split the field, so both are refused; nothing is escaped.
FieldProblem check_script_field(const std::string& field);

// --- Dispatch -------------------------------------------------------------------------------

// How START_FILE_TRANSFER drives a product.
enum class StartRoute {
  none,              // no product set: string 3700, result 0
  job_files,         // LOG-FT QLT/KRX4 and LOG-FT TCP/IP
  job_library,       // TORVAN-WIN 481x
  program_per_file,  // WFT QLT, WFT TCP/IP, FTOS
  dos_command_file,  // DURMEX, DFT, KOVA-FT-DOS, RDAC, both LANs
};
StartRoute start_route(TransferProduct product);

// --- DOS command files ------------------------------------------------------------------------

// Where the command files go and the texts they use.
struct DosBatchEnvironment {
  std::string ft_bat;       // full path of ~FT.BAT
  std::string ft1_bat;      // full path of ~FT1.BAT
  std::string library_ask;  // ~ASK.COM in the library's folder
  std::string temp_ask;     // ~ASK.COM beside ~FT.BAT
  std::string ask_question = " \"Continue transfer with next file? (y/n)\"";  // string 3400
  std::string answer_no = "n";                                                // string 3500
  ShortPathSeam short_path;  // empty: a local path with a blank is refused
};

// One start: the entries of the list in order (all of them; unselected ones keep their
// number), and what to run.
struct DosBatchInput {
  TransferProduct product = TransferProduct::none;
  const TransferOptions* options = nullptr;
  std::vector<const TransferEntry*> entries;
  bool all = true;  // false: only entries with the selected flag
  std::string pre_processing, post_processing;
};

// The bytes of the command files (OEM, CR LF between lines, none after the last), or why
// they cannot be written.
struct DosCommandFiles {
  bool ok = false;
  std::string ft_bat;
  std::string ft1_bat;     // empty unless a LAN product
  FieldProblem problem = FieldProblem::none;
  std::size_t refused_entry = 0;  // number of the transfer refused (1 ...), 0: see refused_in_options
  bool refused_in_options = false;  // with entry 0: a field of the file-transfer settings, else pre/post-processing
  std::string refused_local_file;  // its local file
};

DosCommandFiles build_dos_command_files(const DosBatchInput& input, const DosBatchEnvironment& env);

// The joined lines as written: each line ANSI -> OEM, CR LF between lines, none after the last.
std::string join_batch_lines(const std::vector<std::string>& lines);

// The library's string that states `problem` (4300 quote or control character, 4400 does not
// fit, 4500 blank without short form, 4700 blank in a field; 0 for none). A refusal's message
// is string 4200 "Transfer ", the number and the local file in parentheses, then this string;
// for the pre- or post-processing (number 0) string 4600 stands before it, for a field of the
// file-transfer settings string 4800.
unsigned field_problem_string_id(FieldProblem problem);

}  // namespace zent
