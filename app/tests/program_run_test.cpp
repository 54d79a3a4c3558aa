// Program runs over a recording system: expansion, prompts, refusals of what values bring in,
// the runner's parameter file, watching and the end of a run, and which files go when.
#include "app/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/child_process.h"
#include "app/tests/frame_helpers_support.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "helpers/redirection_params.h"

namespace zent {
namespace {

// One successful start. The directory is copied at the moment of the start, which is how a test
// sees the working directory although the run has put the old one back by the time it returns.
struct StartedProgram {
  std::string program;
  std::string arguments;
  ChildShow show;
  std::string directory;  // current while it was started
};

// The system a run sees: files in memory, a current directory, programs that "run" until
// the test ends them.
struct FakeSystem {
  // Keyed by the path exactly as the run spells it, with no folding of case or of relative paths.
  // Programs write nothing here by themselves; a test puts the output in by hand.
  std::map<std::string, std::string> files;
  std::vector<std::string> deleted;
  std::string directory = "C:\\START";
  std::vector<StartedProgram> started;
  // Membership is the whole state of a program: a handle in the set still runs, and taking it out
  // ends the program without telling the list.
  std::set<void*> running;
  std::vector<void*> closed;
  bool start_fails = false;
  int temp_counter = 0;
  std::string selected;
  std::string document = "C:\\WORK\\MAIN.CPP";
  std::string open_dir = "C:\\WORK";
  std::string interpreter = "C:\\TOOLS\\MYSHELL.EXE";  // what %COMSPEC% names
  std::vector<PromptRequest> prompts;
  std::vector<std::string> answers;  // given in order; a missing one cancels
  std::vector<unsigned> commands;    // Save / Export sent
  bool write_ok = true;
  bool window_open = false;
  int reloads = 0;
  std::vector<std::string> result_windows;  // result file when the window was shown
  std::vector<std::string> opened;          // show files opened
  int change_checks = 0;
  std::vector<bool> watch_calls;
  // Starts above zero so that no handle equals the nullptr of a failed start, and counts up so
  // that two runs can be told apart.
  std::uintptr_t next_handle = 0x100;
};

// The hooks below capture nothing and reach the current test's system through this pointer. It is
// valid from SetUp to the end of TearDown.
FakeSystem* fake = nullptr;

void* fake_start(const char* program, const char* arguments, ChildShow show) {
  // Returns before anything is recorded, so the number of entries in started is the number of
  // programs that really began.
  if (fake->start_fails) return nullptr;
  fake->started.push_back({program, arguments, show, fake->directory});
  void* handle = reinterpret_cast<void*>(fake->next_handle++);
  fake->running.insert(handle);
  return handle;
}
bool fake_ended(void* process) { return fake->running.count(process) == 0; }
// Ends the program instead of blocking, so code that waits for a program cannot hang the test.
bool fake_wait(void* process) {
  fake->running.erase(process);
  return true;
}
void fake_bring_to_top(void*) {}
void fake_close(void* process) { fake->closed.push_back(process); }

// Puts a fake in three global places, the child process functions, the host and program_list, and
// puts the previous ones back afterwards. GoogleTest builds a new fixture for each test, but the
// cases of a loop inside one test share it, so those loops reset by hand what they look at.
class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the hooks are installed, since they dereference it without a check.
    fake = &system_;
    previous_child_ = child_process();
    previous_host_ = program_run_host();
    ChildProcess child;
    child.start = fake_start;
    child.ended = fake_ended;
    child.wait = fake_wait;
    child.bring_to_top = fake_bring_to_top;
    child.close = fake_close;
    set_child_process(child);

    ProgramRunHost host;
    // The hooks read their fields when they are called, so a test can change the selection, the
    // document or a directory between two runs without installing the host again.
    host.selected_text = [] { return fake->selected; };
    host.document_path = [] { return fake->document; };
    // On another drive than the document, so that a mix-up of %EXPDRIVE% with %DRIVE% would show:
    // D: against C:.
    host.export_path = [] { return std::string("D:\\OUT\\MAIN.RTF"); };
    host.open_save_dir = [] { return fake->open_dir; };
    host.command_interpreter = [] { return fake->interpreter; };
    host.insert_file_dir = [] { return std::string("C:\\INC\\"); };
    // An empty directory has to expand to nothing, not to a lone backslash; the expansion table
    // expects [] for [%EXPPATH%].
    host.export_dir = [] { return std::string(""); };
    // The request is recorded before the answers are looked at, so a cancelled prompt still counts
    // as asked.
    host.prompt = [](const PromptRequest& request, std::string& answer) {
      fake->prompts.push_back(request);
      if (fake->answers.empty()) return false;
      answer = fake->answers.front();
      fake->answers.erase(fake->answers.begin());
      return true;
    };
    // The command is recorded even when the write fails, which lets a test see at which command a
    // run stopped.
    host.save_or_export = [](unsigned command) {
      fake->commands.push_back(command);
      return fake->write_ok;
    };
    // Gives out ZEN1.TMP, ZEN2.TMP and so on but makes no entry in files. The counter alone tells
    // whether a run has asked for a temporary name.
    host.temp_file_name = [](std::string& name) {
      name = "C:\\TEMP\\ZEN" + std::to_string(++fake->temp_counter) + ".TMP";
      return true;
    };
    host.write_file = [](const std::string& path, const std::string& bytes) {
      fake->files[path] = bytes;
      return true;
    };
    // Records the path even if no such file is in memory. Tests of clean-up read this record,
    // because many names given out never had content.
    host.delete_file = [](const std::string& path) {
      fake->deleted.push_back(path);
      fake->files.erase(path);
    };
    host.current_directory = [] { return fake->directory; };
    // Accepts any path with a drive and refuses the rest, leaving the directory unchanged. Whether
    // the directory exists plays no part.
    host.change_directory = [](const std::string& path) {
      if (path.size() < 2 || path[1] != ':') return false;
      fake->directory = path;
      return true;
    };
    // A relative name is joined to the directory current at the time of the call, so the result
    // depends on when the run asks: OUT.TXT becomes C:\WORK\OUT.TXT only while C:\WORK is current.
    host.full_path = [](const std::string& path) {
      return path.size() > 1 && path[1] == ':' ? path : fake->directory + "\\" + path;
    };
    host.watch = [](bool on) { fake->watch_calls.push_back(on); };
    host.result_window_open = [] { return fake->window_open; };
    host.reload_result_window = [] { ++fake->reloads; };
    // Takes the name from the global list at the moment of the call, so the run's result must
    // already have been moved to result_file when the window is shown.
    host.show_result_window = [] { fake->result_windows.push_back(program_list->result_file); };
    // A missing file and an empty one both give -1. The cast to unsigned char keeps a first byte
    // of 0xFF at 255; as a signed char it would be -1 and look like an empty file.
    host.first_byte = [](const std::string& path) {
      auto it = fake->files.find(path);
      return it == fake->files.end() || it->second.empty() ? -1
                                                             : static_cast<unsigned char>(it->second[0]);
    };
    host.open_show_file = [](const std::string& file) { fake->opened.push_back(file); };
    host.check_changed_files = [] { ++fake->change_checks; };
    set_program_run_host(host);

    previous_list_ = program_list;
    // The tests hand list_ to the run functions directly, but the hook for the result window reads
    // the global, so both must name the same list.
    program_list = &list_;
  }

  void TearDown() override {
    // The entries are freed first, and fake is cleared last, after the hooks that use it have been
    // taken out.
    clear_list();
    program_list = previous_list_;
    set_child_process(previous_child_);
    set_program_run_host(previous_host_);
    fake = nullptr;
  }

  // Frees the entries and nothing else. File names, prompt answers and unwatched runs stay in the
  // list, so the next case of a loop still follows on from the run before it. References returned
  // by add are dead after this call.
  void clear_list() {
    for (ProgramEntry*& e : list_.entries) {
      delete e;
      e = nullptr;
    }
    list_.count = 0;
  }

  // Appends an entry owned by the list until clear_list. Its index for run_program is the number
  // of entries added before it. The texts are copied without a length check and must fit the
  // entry's arrays.
  ProgramEntry& add(const char* name, const char* command) {
    ProgramEntry* e = new ProgramEntry;
    init_program_entry(*e);
    // Saving is off here so that a run sends no command of its own accord; the test of a failing
    // save turns it on.
    e->save_file = 0;
    std::strcpy(e->name, name);
    std::strcpy(e->command_line, command);
    list_.entries[list_.count++] = e;
    return *e;
  }

  // A DOS compiler whose output goes to a temporary file shown as the result.
  ProgramEntry& add_compiler(const char* command) {
    // The & marks the menu letter and is dropped in messages, so this entry is reported as CC, the
    // same as one named without it.
    ProgramEntry& e = add("&CC", command);
    e.stdout_redirection = 1;
    std::strcpy(e.stdout_target, "%TEMP%");
    // Makes the file of the output stream the result, so the temporary name chosen for the target
    // is also the run's result file.
    std::strcpy(e.result_file, "%STDOUT%");
    e.show_result_file = 1;
    return e;
  }

  // The parameter file of the last run, read back with the runner's own reader.
  RedirectionParameterFile parameters() {
    // A missing or unreadable file is reported without stopping the test, and p is then returned
    // with what it holds, so further mismatches in the caller may follow from that one.
    RedirectionParameterFile p;
    auto it = system_.files.find(list_.parameter_file);
    EXPECT_NE(it, system_.files.end());
    if (it != system_.files.end()) {
      EXPECT_TRUE(parse_redirection_parameter_file(it->second, p).ok());
    }
    return p;
  }

  // Ends the programs only on the system's side. The list learns of it at the next
  // poll_program_end, so tests call the two in this order.
  void end_all() { system_.running.clear(); }

  FakeSystem system_;
  ProgramList list_;
  // Collects the message boxes raised during a test. The loops clear it before each case in which
  // they count boxes.
  CapturedBoxes boxes_;
  ChildProcess previous_child_;
  ProgramRunHost previous_host_;
  ProgramList* previous_list_ = nullptr;
};

// The letters of a placeholder decide the case of its value: all capitals give capitals, all small
// letters give small letters, and a mixed spelling leaves the value as it is. For
// C:\WORK\MAIN.CPP, %file% gives c:\work\main.cpp and %Name% gives MAIN.
TEST_F(ProgramRunTest, PlaceholdersFollowTheSpellingOfEachOccurrence) {
  system_.selected = "word";  // upper-cased where the placeholder is written in upper case
  // Only this answer is set. References to prompts without an answer expand to nothing and are no
  // error, so %PROMPTVAL3%-%PROMPTVAL%-%PROMPTVAL5% gives three--.
  list_.prompt_answers[3] = "three";
  struct Case {
    const char* templ;
    const char* expected;
  } cases[] = {
      {"%FILE%", "C:\\WORK\\MAIN.CPP"},
      {"%file%", "c:\\work\\main.cpp"},
      {"%Name%.obj", "MAIN.obj"},
      {"%DRIVE%|%DIR%|%NAME%|%EXT%", "C:|\\WORK\\|MAIN|.CPP"},
      {"%EXPDRIVE%%EXPDIR%%expname%%EXPEXT%", "D:\\OUT\\main.RTF"},
      {"%EXPFILE%", "D:\\OUT\\MAIN.RTF"},
      {"%OPENPATH%x %SAVEPATH% %FILEPATH% [%EXPPATH%]", "C:\\WORK\\x C:\\WORK\\ C:\\INC\\ []"},
      {"cc %SELTEXT% %seltext% %SelText%", "cc WORD word word"},
      {"%PROMPTVAL3%-%PROMPTVAL%-%PROMPTVAL5%", "three--"},
      // A reference without its closing '%' stays as it is.
      {"a %PROMPTVAL", "a %PROMPTVAL"},
      // An empty text is the Open/Save directory.
      {"", "C:\\WORK\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    TrackedText t = TrackedText::from_template(c.templ);
    ASSERT_EQ(expand_placeholders(t, RUN_PATH_SIZE, list_), 1);
    EXPECT_EQ(t.text, c.expected);
    // There is one origin mark for each character. If the two lengths drifted apart, the later
    // checks would take characters of a value for characters of the template.
    EXPECT_EQ(t.origin.size(), t.text.size());
  }
  EXPECT_TRUE(boxes_.boxes.empty());

  // Only the characters of values are marked as such.
  TrackedText t = TrackedText::from_template("cc %NAME%.c");
  ASSERT_EQ(expand_placeholders(t, RUN_PATH_SIZE, list_), 1);
  // The text is now "cc MAIN.c": three characters of the template, four of the value, two of the
  // template. The placeholder's own characters leave no mark.
  EXPECT_EQ(t.origin, "tttvvvvtt");

  // Placeholders brought in by the selected text are replaced too.
  system_.selected = "%NAME%";
  t = TrackedText::from_template("x %SELTEXT%");
  ASSERT_EQ(expand_placeholders(t, RUN_PATH_SIZE, list_), 1);
  EXPECT_EQ(t.text, "x MAIN");
}

TEST_F(ProgramRunTest, ExpansionFailsWhereTheResultDoesNotFitAndNeverCuts) {
  list_.prompt_answers[1] = std::string(40, 'p');
  const struct {
    const char* templ;
    std::size_t size;
    int result;
  } cases[] = {
      {"%FILE%", 17, 1},  // 16 characters fit into 17 bytes
      {"%FILE%", 16, 0},
      {"%FILE% %FILE%", 33, 0},
      {"%PROMPTVAL1%", 41, 1},
      {"%PROMPTVAL1%", 40, 0},
      {"", 8, 0},  // the directory does not fit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.templ) + " in " + std::to_string(c.size));
    TrackedText t = TrackedText::from_template(c.templ);
    EXPECT_EQ(expand_placeholders(t, c.size, list_), c.result);
    if (c.result == 0) {
      // After a failure the text is still the template, so a caller cannot go on with a half
      // replaced or shortened line.
      EXPECT_EQ(t.text, c.templ);
    }
  }
  // An invalid reference is reported.
  TrackedText t = TrackedText::from_template("%PROMPTVAL0%");
  // Zero is no valid prompt number, so this fails with a message, unlike a valid number that
  // merely has no answer yet.
  EXPECT_EQ(expand_prompt_values(t, 64, list_), 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_NE(boxes_.boxes[0].text.find("%PROMPTVAL0%"), std::string::npos);
}

TEST_F(ProgramRunTest, PromptsAskOnceAndKeepTheirAnswers) {
  ProgramEntry& e = add("&Make", "make %PROMPT1:Options% all");
  // The directory takes its value from a prompt in the command. A later test has it the other way
  // round, so the values of either field may be put in only after the prompts of the other have
  // been asked.
  std::strcpy(e.working_directory, "C:\\SRC\\%PROMPTVAL1%");
  system_.answers = {"DEBUG"};
  ASSERT_EQ(run_program(0, list_), 1);
  // The second use reads the stored answer; asking again would find no answer left and cancel the
  // run.
  ASSERT_EQ(system_.prompts.size(), 1u);
  EXPECT_EQ(system_.prompts[0].title, "Make");
  EXPECT_EQ(system_.prompts[0].question, "Options");
  EXPECT_FALSE(system_.prompts[0].browse);
  ASSERT_EQ(system_.started.size(), 1u);
  // The command is split at the first blank, and the blank belongs to neither part.
  EXPECT_EQ(system_.started[0].program, "make");
  EXPECT_EQ(system_.started[0].arguments, "DEBUG all");
  EXPECT_EQ(system_.started[0].directory, "C:\\SRC\\DEBUG");
  EXPECT_EQ(system_.directory, "C:\\START");  // the editor's directory is back
  EXPECT_EQ(list_.prompt_answers[1], "DEBUG");
}

// The two counts tell the failures apart: a faulty prompt number raises one box and asks nothing,
// a cancelled prompt was asked and raises no box. A prompt without its closing % is no failure and
// stays as text.
TEST_F(ProgramRunTest, PromptKeywordsAndTheirFaults) {
  ProgramEntry& e = add("P", "");
  struct Case {
    const char* templ;
    std::vector<std::string> answers;
    int result;
    const char* expected;
    int boxes;
    int asked;
  } cases[] = {
      {"a %PROMPT:Name% b", {"x"}, 1, "a x b", 0, 1},
      {"%promptfile2:Pick%", {"C:\\A.C"}, 1, "C:\\A.C", 0, 1},
      {"%PROMPT0:x%", {"x"}, 0, "", 1, 0},
      {"%PROMPTX:x%", {"x"}, 0, "", 1, 0},
      {"%PROMPT:unclosed", {}, 1, "%PROMPT:unclosed", 0, 0},
      {"keep %PROMPTVAL2% as it is", {}, 1, "keep %PROMPTVAL2% as it is", 0, 0},
      {"%PROMPT:q%", {}, 0, "", 0, 1},  // cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    boxes_.boxes.clear();
    system_.prompts.clear();
    system_.answers = c.answers;
    TrackedText out;
    EXPECT_EQ(expand_prompts(out, 64, c.templ, e, list_), c.result);
    // After a failure the content of out is left open, so it is compared only on success.
    if (c.result) {
      EXPECT_EQ(out.text, c.expected);
    }
    EXPECT_EQ(static_cast<int>(boxes_.boxes.size()), c.boxes);
    EXPECT_EQ(static_cast<int>(system_.prompts.size()), c.asked);
  }
  // The 2 in %promptfile2:Pick% chooses this slot. It was already filled when the later case with
  // %PROMPTVAL2% ran, and that text still came out unchanged: expand_prompts leaves such
  // references to expand_prompt_values.
  EXPECT_EQ(list_.prompt_answers[2], "C:\\A.C");
  // The message names the prompt.
  boxes_.boxes.clear();
  TrackedText out;
  EXPECT_EQ(expand_prompts(out, 64, "%PROMPT0:x%", e, list_), 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_NE(boxes_.boxes[0].text.find("%PROMPT0:x%"), std::string::npos);

  // The answer may take the room that is left, and a prompt without room is not asked.
  system_.prompts.clear();
  system_.answers = {"abc", "z"};
  EXPECT_EQ(expand_prompts(out, 10, "12345%PROMPT:q%", e, list_), 1);
  ASSERT_EQ(system_.prompts.size(), 1u);
  // Ten bytes less the terminating zero and the five characters already written leave four.
  EXPECT_EQ(system_.prompts[0].limit, 4u);
  EXPECT_EQ(system_.prompts[0].browse, false);
  system_.prompts.clear();
  // Nine characters and the zero fill the ten bytes, so the call fails before the user is asked.
  // The answer z is still waiting, which shows that an empty queue is not the cause.
  EXPECT_EQ(expand_prompts(out, 10, "123456789%PROMPT:q%", e, list_), 0);
  EXPECT_TRUE(system_.prompts.empty());
  // The host may return more than the limit it was given. Eight characters for four places must
  // fail here too and not be cut.
  system_.answers = {"too long"};
  EXPECT_EQ(expand_prompts(out, 10, "12345%PROMPT:q%", e, list_), 0);
}

// Follows a redirected run through its whole life: parameter file, runner, watching, the result
// taken over at the end, clean-up by the next run and at exit.
TEST_F(ProgramRunTest, RedirectedRunWritesTheParameterFileAndStartsTheRunner) {
  add_compiler("\"C:\\TOOLS\\CC.EXE\" -c \"%FILE%\"");
  ASSERT_EQ(run_program(0, list_), 1);
  const RedirectionParameterFile p = parameters();
  EXPECT_TRUE(p.redirect_output);
  EXPECT_FALSE(p.redirect_input);
  EXPECT_FALSE(p.redirect_error);
  // The parameter file and the list must hold the same name, or the program would write to one
  // file and the editor show another.
  EXPECT_EQ(p.output_file, list_.run_result_file);
  EXPECT_EQ(list_.run_result_is_temporary, 1);
  // A dash stands for a stream that is not redirected.
  EXPECT_EQ(p.input_file, "-");
  EXPECT_EQ(p.error_file, "-");
  EXPECT_EQ(p.status_file, list_.status_file);
  // The command goes into the parameter file whole, with its quotes. It is not split into program
  // and arguments as for a direct start; the runner gets the parameter file as its only argument.
  EXPECT_EQ(p.command_line, "\"C:\\TOOLS\\CC.EXE\" -c \"C:\\WORK\\MAIN.CPP\"");
  ASSERT_EQ(system_.started.size(), 1u);
  EXPECT_EQ(system_.started[0].program, "ZENT-RE.EXE");
  // The quotes keep a path with blanks together as one argument.
  EXPECT_EQ(system_.started[0].arguments, std::string("\"") + list_.parameter_file + "\"");
  EXPECT_EQ(system_.started[0].show, ChildShow::normal);
  EXPECT_EQ(list_.watching, 1);
  EXPECT_EQ(system_.watch_calls, std::vector<bool>{true});
  EXPECT_TRUE(program_is_watched());

  // While it runs nothing happens; when it has ended the result is shown.
  poll_program_end(list_);
  EXPECT_EQ(list_.watching, 1);
  // Copied now, because the end of the run moves the name to result_file and empties
  // run_result_file.
  const std::string temporary = list_.run_result_file;
  system_.files[temporary] = "main.cpp(12): error\r\n";
  end_all();
  poll_program_end(list_);
  EXPECT_EQ(list_.watching, 0);
  EXPECT_EQ(std::string(list_.result_file), temporary);
  EXPECT_EQ(list_.result_is_temporary, 1);
  EXPECT_EQ(list_.run_result_file[0], '\0');
  // The entry does not declare its result to be ANSI, so it is read as OEM text. The entry with
  // result_is_ansi at the end of EndOfAWatchedRun gets 0 here.
  EXPECT_EQ(list_.result_stream_flags, RESULT_STREAM_OEM);
  EXPECT_EQ(system_.result_windows, std::vector<std::string>{temporary});
  EXPECT_EQ(system_.change_checks, 1);
  EXPECT_EQ(system_.watch_calls.back(), false);

  // The next run deletes the last run's parameter and status files; the shown result goes
  // when the next result replaces it.
  const std::string old_parameters = list_.parameter_file, old_status = list_.status_file;
  // With the window already open the end of the run reloads it, which is why reloads is expected
  // to be 1 below.
  system_.window_open = true;
  ASSERT_EQ(run_program(0, list_), 1);
  EXPECT_NE(std::find(system_.deleted.begin(), system_.deleted.end(), old_parameters), system_.deleted.end());
  EXPECT_NE(std::find(system_.deleted.begin(), system_.deleted.end(), old_status), system_.deleted.end());
  end_all();
  poll_program_end(list_);
  EXPECT_NE(std::find(system_.deleted.begin(), system_.deleted.end(), temporary), system_.deleted.end());
  EXPECT_EQ(system_.reloads, 1);

  // At exit the run's files go.
  const std::string last_result = list_.result_file;
  delete_run_files(list_);
  EXPECT_NE(std::find(system_.deleted.begin(), system_.deleted.end(), last_result), system_.deleted.end());
  EXPECT_EQ(list_.result_file[0], '\0');
}

// The parameter file keeps a named target as it was written, OUT.TXT, but the result is held as
// C:\WORK\OUT.TXT, because the editor is back in its own directory when it opens the file. A
// temporary output that no result refers to gets no file, and its line becomes a dash.
TEST_F(ProgramRunTest, RedirectionTargetsAndResultFiles) {
  struct Case {
    const char* name;
    const char* out_target;
    const char* err_target;
    bool out_on, err_on;
    const char* result;
    const char* line4;
    const char* line6;
    const char* result_file;  // "TEMP" for a new temporary name
  } cases[] = {
      {"temp output shown", "%TEMP%", "", true, false, "%STDOUT%", "TEMP", "-", "TEMP"},
      {"temp output without result: none", "%temp%", "", true, false, "LIST.TXT", "-", "-", "C:\\WORK\\LIST.TXT"},
      {"named output is the result", "OUT.TXT", "", true, false, "%stdout%", "OUT.TXT", "-", "C:\\WORK\\OUT.TXT"},
      {"error stream named", "", "C:\\E.TXT", false, true, "%STDERR%", "-", "C:\\E.TXT", "C:\\E.TXT"},
      // Naming a stream that is not redirected gives no result file at all.
      {"stdout result without output redirection", "", "ERR.TXT", false, true, "%STDOUT%", "-", "ERR.TXT", ""},
      {"target of a stream that is off", "OUT.TXT", "ERR.TXT", false, true, "", "-", "ERR.TXT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs index 0, so the entry of the case before has to go first.
    clear_list();
    ProgramEntry& e = add("CC", "cc x");
    e.stdout_redirection = c.out_on;
    e.stderr_redirection = c.err_on;
    std::strcpy(e.stdout_target, c.out_target);
    std::strcpy(e.stderr_target, c.err_target);
    std::strcpy(e.result_file, c.result);
    std::strcpy(e.working_directory, "C:\\WORK");
    ASSERT_EQ(run_program(0, list_), 1);
    const RedirectionParameterFile p = parameters();
    // A temporary name is not known beforehand and is taken from the list. For those cases the
    // real check is that the parameter file names the same file.
    const std::string result = c.result_file == std::string("TEMP") ? std::string(list_.run_result_file) : c.result_file;
    EXPECT_EQ(p.output_file, c.line4 == std::string("TEMP") ? result : c.line4);
    EXPECT_EQ(p.error_file, c.line6);
    EXPECT_EQ(std::string(list_.run_result_file), result);
    EXPECT_EQ(list_.run_result_is_temporary, c.result_file == std::string("TEMP") ? 1 : 0);
  }
}

TEST_F(ProgramRunTest, ALineOfExactlyTheLimitPassesAndOneMoreIsRefused) {
  add_compiler("cc %SELTEXT%");
  // The template puts "cc " before the value, three characters, so the finished line has exactly
  // the limit.
  system_.selected = std::string(REDIRECTION_LINE_LIMIT - 3, 'a');
  ASSERT_EQ(run_program(0, list_), 1);
  EXPECT_EQ(parameters().command_line.size(), REDIRECTION_LINE_LIMIT);
  end_all();
  poll_program_end(list_);

  system_.selected += 'a';
  system_.started.clear();
  const std::size_t files_before = system_.files.size();
  boxes_.boxes.clear();
  EXPECT_EQ(run_program(0, list_), 0);
  EXPECT_TRUE(system_.started.empty());
  // The refusal comes before anything is written: no parameter file appears, and the line is not
  // shortened to fit.
  EXPECT_EQ(system_.files.size(), files_before);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Unable to execute program CC.");

  // A direct start has the room of a Win32 command line.
  ProgramEntry& direct = add("Direct", "tool %SELTEXT%");
  direct.stdout_redirection = 0;
  // The size has room for the terminating zero, hence the 1, and "tool " takes five characters.
  // The line is then one shorter than the size, and the next character is one too many.
  system_.selected = std::string(RUN_DIRECT_COMMAND_SIZE - 1 - 5, 'b');
  EXPECT_EQ(run_program(1, list_), 1);
  system_.selected += 'b';
  EXPECT_EQ(run_program(1, list_), 0);
  EXPECT_EQ(system_.started.size(), 1u);
}

// Which characters a value may bring in depends on who reads the line. Quotes, tabs and line
// breaks are refused in both kinds of start. For redirected commands, batch files and the
// interpreter, & and | are refused outside quotes and % even inside them. Characters written in
// the template itself are not restricted, so its own > passes.
TEST_F(ProgramRunTest, ValuesCannotChangeWhatACommandDoes) {
  struct Case {
    const char* name;
    const char* command;
    bool redirect;
    const char* selected;
    bool runs;
  } cases[] = {
      {"a second command", "cc %SELTEXT%", true, "& \"C:\\PROBE.EXE\" --touch=x", false},
      {"line break", "cc %SELTEXT%", true, "a\r\nb", false},
      {"a quote", "cc \"%SELTEXT%\"", true, "a\" b", false},
      {"a quote, direct start", "cc %SELTEXT%", false, "a\"b", false},
      {"a tab", "cc %SELTEXT%", false, "a\tb", false},
      {"pipe outside quotes", "cc %SELTEXT%", true, "a|b", false},
      {"variable for the interpreter", "cc \"%SELTEXT%\"", true, "%PATH%x", false},
      {"ampersand inside quotes", "cc \"%SELTEXT%\"", true, "R&D", true},
      {"ampersand, direct start", "cc %SELTEXT%", false, "R&D", true},
      {"ampersand for a batch file", "run.bat %SELTEXT%", false, "R&D", false},
      {"template's own redirection", "cc %SELTEXT% > list.txt", true, "plain", true},
      // The command interpreter started directly reads its line like a batch file.
      {"the interpreter by its name", "cmd /c type %SELTEXT%", false, "R&D & del x", false},
      {"the interpreter by its path", "C:\\WINDOWS\\SYSTEM32\\CMD.EXE /c type %SELTEXT%", false, "R&D", false},
      {"the interpreter %COMSPEC% names", "\"c:\\tools\\myshell\" /c %SELTEXT%", false, "a|b", false},
      {"the interpreter, a value in quotes", "cmd /c type \"%SELTEXT%\"", false, "R&D", true},
      {"a program only named like it", "cmdtool %SELTEXT%", false, "R&D", true},
      {"a character without OEM form", "cc %SELTEXT%", true, "\x80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_list();
    ProgramEntry& e = c.redirect ? add_compiler(c.command) : add("CC", c.command);
    // A run with no result to show is not watched, so there is no end of run to poll for between
    // the cases.
    e.show_result_file = 0;
    system_.selected = c.selected;
    system_.started.clear();
    // Emptied before the run, so that any file found after a refusal would have to come from that
    // run.
    system_.files.clear();
    boxes_.boxes.clear();
    EXPECT_EQ(run_program(0, list_), c.runs ? 1 : 0);
    EXPECT_EQ(system_.started.size(), c.runs ? 1u : 0u);
    if (!c.runs) {
      EXPECT_TRUE(system_.files.empty()) << "no parameter file";
      ASSERT_EQ(boxes_.boxes.size(), 1u);
      EXPECT_EQ(boxes_.boxes[0].text, "Unable to execute program CC.");
    }
    end_all();
  }
}

// Every place a value comes from is checked: the document path and its parts, prompt answers
// and their reuse through %PROMPTVAL, the working directory, the redirection targets.
TEST_F(ProgramRunTest, ValuesFromEveryPlaceAreChecked) {
  struct Case {
    const char* name;
    const char* command;
    bool redirect;
    const char* directory;   // working directory
    const char* out_target;  // standard output ("%TEMP%" as the compiler has it)
    const char* in_target;   // standard input; redirected when not empty
    const char* document;
    const char* open_dir;
    std::vector<std::string> answers;
    bool runs;
  } cases[] = {
      {"path with & in a redirected command", "cc %FILE%", true, "C:\\WORK", "%TEMP%", "",
       "C:\\R&D\\MAIN.CPP", "C:\\WORK", {}, false},
      {"path with % in a redirected command", "cc %FILE%", true, "C:\\WORK", "%TEMP%", "",
       "C:\\50%\\MAIN.CPP", "C:\\WORK", {}, false},
      {"a part of the path", "cc %NAME%.obj", true, "C:\\WORK", "%TEMP%", "",
       "C:\\WORK\\R&D.CPP", "C:\\WORK", {}, false},
      {"path with & in quotes", "cc \"%FILE%\"", true, "C:\\WORK", "%TEMP%", "",
       "C:\\R&D\\MAIN.CPP", "C:\\WORK", {}, true},
      {"path with & started directly", "cc %FILE%", false, "C:\\WORK", "", "",
       "C:\\R&D\\MAIN.CPP", "C:\\WORK", {}, true},
      {"answer with &", "cc %PROMPT:Options%", true, "C:\\WORK", "%TEMP%", "",
       "C:\\WORK\\MAIN.CPP", "C:\\WORK", {"-O & del x"}, false},
      {"answer with a quote", "cc %PROMPT:Options%", false, "C:\\WORK", "", "",
       "C:\\WORK\\MAIN.CPP", "C:\\WORK", {"a\"b"}, false},
      {"answer with CR LF", "cc %PROMPT:Options%", false, "C:\\WORK", "", "",
       "C:\\WORK\\MAIN.CPP", "C:\\WORK", {"a\r\nb"}, false},
      {"answer with & in quotes", "cc \"%PROMPT:Options%\"", true, "C:\\WORK", "%TEMP%", "",
       "C:\\WORK\\MAIN.CPP", "C:\\WORK", {"R&D"}, true},
      {"answer reused outside quotes", "cc \"%PROMPT1:Options%\" %PROMPTVAL1%", true, "C:\\WORK",
       "%TEMP%", "", "C:\\WORK\\MAIN.CPP", "C:\\WORK", {"R&D"}, false},
      {"directory's answer reused in the command", "cc %PROMPTVAL2%", true, "C:\\%PROMPT2:Folder%",
       "%TEMP%", "", "C:\\WORK\\MAIN.CPP", "C:\\WORK", {"R&D"}, false},
      {"directory's answer reused in quotes", "cc \"%PROMPTVAL2%\"", true, "C:\\%PROMPT2:Folder%",
       "%TEMP%", "", "C:\\WORK\\MAIN.CPP", "C:\\WORK", {"R&D"}, true},
      {"working directory with a quote", "cc x", false, "%OPENPATH%", "", "",
       "C:\\WORK\\MAIN.CPP", "C:\\A\"B", {}, false},
      {"empty working directory: the Open directory, with a tab", "cc x", false, "", "", "",
       "C:\\WORK\\MAIN.CPP", "C:\\A\tB", {}, false},
      {"working directory with & is no command line", "cc x", true, "%OPENPATH%", "%TEMP%", "",
       "C:\\WORK\\MAIN.CPP", "C:\\R&D", {}, true},
      {"output target with a quote", "cc x", true, "C:\\WORK", "%OPENPATH%OUT.TXT", "",
       "C:\\WORK\\MAIN.CPP", "C:\\A\"B", {}, false},
      {"output target from an answer with a tab", "cc x", true, "C:\\WORK", "%PROMPT:Output%", "",
       "C:\\WORK\\MAIN.CPP", "C:\\WORK", {"OUT\t.TXT"}, false},
      {"input target with a control character", "cc x", true, "C:\\WORK", "%TEMP%", "%DIR%IN.TXT",
       "C:\\W\x01RK\\MAIN.CPP", "C:\\WORK", {}, false},
      {"targets with & (the runner opens them itself)", "cc x", true, "C:\\WORK", "%OPENPATH%OUT.TXT",
       "%DIR%IN.TXT", "C:\\R&D\\MAIN.CPP", "C:\\R&D", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_list();
    ProgramEntry& e = c.redirect ? add_compiler(c.command) : add("CC", c.command);
    e.show_result_file = 0;
    std::strcpy(e.working_directory, c.directory);
    if (c.redirect) {
      std::strcpy(e.stdout_target, c.out_target);
      // Input is redirected only in the cases that name a target; an empty text means that the
      // stream is off.
      e.stdin_redirection = c.in_target[0] != 0;
      std::strcpy(e.stdin_target, c.in_target);
    }
    system_.document = c.document;
    system_.open_dir = c.open_dir;
    system_.answers = c.answers;
    system_.started.clear();
    system_.files.clear();
    boxes_.boxes.clear();
    // The counter runs on through all the cases, so it is compared with its value just before the
    // run and not with zero.
    const int temp_names = system_.temp_counter;
    EXPECT_EQ(run_program(0, list_), c.runs ? 1 : 0);
    EXPECT_EQ(system_.started.size(), c.runs ? 1u : 0u);
    // A case could otherwise be refused for some other reason before its answer had been taken in,
    // and still look right.
    EXPECT_TRUE(system_.answers.empty()) << "every prompt was asked";
    if (c.runs) {
      EXPECT_TRUE(boxes_.boxes.empty());
    } else {
      EXPECT_TRUE(system_.files.empty()) << "no parameter file";
      // The values are checked before a temporary name is requested, so a refused run leaves none
      // behind.
      EXPECT_EQ(system_.temp_counter, temp_names) << "no temporary file";
      ASSERT_EQ(boxes_.boxes.size(), 1u);
      EXPECT_EQ(boxes_.boxes[0].text, "Unable to execute program CC.");
    }
    end_all();
  }
}

// The parameter file is checked whole before anything is touched: a refused run leaves the
// last run's files alone and makes no file of its own.
TEST_F(ProgramRunTest, ARefusedRunLeavesTheLastRunAsItWas) {
  // The list needs a finished run first, so that there are names and files a refused run could
  // disturb. The entry is then changed in place for the refused runs.
  ProgramEntry& e = add_compiler("cc x");
  ASSERT_EQ(run_program(0, list_), 1);
  // This local name hides the fixture's parameters() for the rest of the test.
  const std::string parameters = list_.parameter_file, status = list_.status_file;
  end_all();
  poll_program_end(list_);
  const std::string result = list_.result_file;

  const struct {
    const char* name;
    const char* out_target;
    const char* in_target;
  } cases[] = {
      {"output file without OEM form", "C:\\OUT\x80.TXT", ""},
      {"input file without OEM form", "%TEMP%", "C:\\IN\x80.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::strcpy(e.stdout_target, c.out_target);
    e.stdin_redirection = c.in_target[0] != 0;
    std::strcpy(e.stdin_target, c.in_target);
    const int temp_names = system_.temp_counter;
    const std::size_t deleted = system_.deleted.size();
    boxes_.boxes.clear();
    EXPECT_EQ(run_program(0, list_), 0);
    EXPECT_EQ(system_.temp_counter, temp_names);
    // Starting a run normally deletes the parameter and status files of the run before. A refusal
    // has to come ahead of that step.
    EXPECT_EQ(system_.deleted.size(), deleted);
    // The names must survive along with the files, or the next run would no longer know what to
    // delete.
    EXPECT_EQ(std::string(list_.parameter_file), parameters);
    EXPECT_EQ(std::string(list_.status_file), status);
    EXPECT_EQ(std::string(list_.result_file), result);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, "Unable to execute program CC.");
  }
}

TEST_F(ProgramRunTest, WindowsProgramStartsDirectlyWithItsCommandSplitAtTheQuotes) {
  ProgramEntry& e = add_compiler("\"C:\\Program Files\\Tool\\T.EXE\" -x \"%FILE%\"");
  // Overrides the redirection that add_compiler sets up: no parameter file is written and the
  // runner is not used.
  e.program_type = PROGRAM_WINDOWS;
  e.run_minimized = 1;
  ASSERT_EQ(run_program(0, list_), 1);
  EXPECT_EQ(list_.parameter_file[0], '\0');
  EXPECT_TRUE(system_.files.empty());
  ASSERT_EQ(system_.started.size(), 1u);
  // The name ends at the closing quote and not at the first blank, and is passed without its
  // quotes. The quotes among the arguments stay.
  EXPECT_EQ(system_.started[0].program, "C:\\Program Files\\Tool\\T.EXE");
  EXPECT_EQ(system_.started[0].arguments, "-x \"C:\\WORK\\MAIN.CPP\"");
  EXPECT_EQ(system_.started[0].show, ChildShow::minimized);
  // %STDOUT% names no file without redirection.
  EXPECT_EQ(list_.run_result_file[0], '\0');
}

TEST_F(ProgramRunTest, UnwatchedRunKeepsItsFilesUntilItHasEnded) {
  ProgramEntry& e = add_compiler("cc x");
  e.show_result_file = 0;
  ASSERT_EQ(run_program(0, list_), 1);
  EXPECT_EQ(list_.watching, 0);
  EXPECT_TRUE(system_.watch_calls.empty());
  // The order matters below: index 2 is the result file.
  const std::vector<std::string> first = {list_.parameter_file, list_.status_file, list_.run_result_file};
  system_.files[first[2]] = "output";

  // A second run while the first still goes: none of the first run's files is deleted.
  ASSERT_EQ(run_program(0, list_), 1);
  for (const std::string& f : first)
    EXPECT_EQ(std::find(system_.deleted.begin(), system_.deleted.end(), f), system_.deleted.end()) << f;
  // The second run needs the list's fields for itself, so the first run's process and files are
  // moved here until it ends.
  ASSERT_EQ(list_.unwatched.size(), 1u);

  poll_program_end(list_);  // still running
  EXPECT_EQ(list_.unwatched.size(), 1u);
  // Ends only the first program; end_all would end the second one too, and the last part of the
  // test needs it running.
  system_.running.erase(list_.unwatched[0].process);
  poll_program_end(list_);
  EXPECT_TRUE(list_.unwatched.empty());
  for (const std::string& f : first)
    EXPECT_NE(std::find(system_.deleted.begin(), system_.deleted.end(), f), system_.deleted.end()) << f;

  // At exit the running second run's files stay; its handle is closed.
  const std::string second_result = list_.run_result_file;
  delete_run_files(list_);
  EXPECT_EQ(std::find(system_.deleted.begin(), system_.deleted.end(), second_result), system_.deleted.end());
  EXPECT_EQ(list_.program_process, nullptr);
}

// At exit the result file's name goes into the settings file for the next start; a temporary
// result is deleted first, so its name is not kept.
TEST_F(ProgramRunTest, AtExitTheResultFileNameIsWrittenBack) {
  namespace fs = std::filesystem;
  std::random_device random;
  const fs::path dir = fs::temp_directory_path() / ("zent run exit " + std::to_string(random()));
  fs::create_directories(dir);
  const std::string settings = (dir / "ZENT-CPP.INI").string();
  {
    // Binary mode keeps the line ends as written. The enclosing block closes the file before the
    // profile functions open it.
    std::ofstream out(settings, std::ios::binary);
    out << "[Settings]\r\nResultFile=C:\\OLD.TXT\r\nPatternMatching=yes\r\n";
  }
  const struct {
    const char* name;
    const char* result;
    bool temporary;
    const char* written;
  } cases[] = {
      {"a temporary result is deleted and not kept", "C:\\TEMP\\ZEN9.TMP", true, ""},
      {"a named result is kept", "C:\\WORK\\LINT.TXT", false, "C:\\WORK\\LINT.TXT"},
      {"no result", "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fields are set directly, without a run. The cases share the settings file, so each must
    // overwrite what the one before has left: the last one replaces C:\WORK\LINT.TXT by an empty
    // value.
    std::strcpy(list_.result_file, c.result);
    list_.result_is_temporary = c.temporary;
    system_.deleted.clear();
    EXPECT_EQ(close_program_runs(list_, settings.c_str()), 1);
    char value[300];
    // The default differs from an empty text, so an expected empty value means that the key is
    // there with nothing after it, not that it is missing.
    profile_get_string(text(IDS_SECTION_SETTINGS).c_str(), text(IDS_KEY_RESULT_FILE).c_str(), "(none)",
                       value, sizeof value, settings.c_str());
    EXPECT_EQ(std::string(value), c.written);
    EXPECT_EQ(system_.deleted, c.temporary ? std::vector<std::string>{c.result} : std::vector<std::string>{});
    profile_get_string(text(IDS_SECTION_SETTINGS).c_str(), "PatternMatching", "(none)", value, sizeof value,
                       settings.c_str());
    // The other key of the section must outlast the writing of the result file name.
    EXPECT_EQ(std::string(value), "yes");
  }
  // Without a settings file the run's files still go, and nothing is written.
  const auto contents = [&] {
    std::ifstream in(settings, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string before = contents();
  std::strcpy(list_.result_file, "C:\\TEMP\\ZEN8.TMP");
  list_.result_is_temporary = 1;
  system_.deleted.clear();
  EXPECT_EQ(close_program_runs(list_, nullptr), 1);
  EXPECT_EQ(system_.deleted, std::vector<std::string>{"C:\\TEMP\\ZEN8.TMP"});
  EXPECT_EQ(contents(), before);
  // With an error code remove_all reports failure through it instead of throwing, so a directory
  // that cannot be removed does not fail the test.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

// With dont_show_result_if_empty set, a result with no bytes or beginning with Ctrl-Z, the DOS
// end-of-file mark, counts as empty and no window is shown.
TEST_F(ProgramRunTest, EndOfAWatchedRun) {
  struct Case {
    const char* name;
    bool dont_show_if_empty;
    const char* content;
    bool shown;
  } cases[] = {
      {"shown", false, "x", true},
      {"only Ctrl-Z: not shown", true, "\x1A", false},
      {"empty: not shown", true, "", false},
      {"text: shown", true, "main.c(1): error", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_list();
    ProgramEntry& e = add_compiler("cc x");
    e.dont_show_result_if_empty = c.dont_show_if_empty;
    system_.result_windows.clear();
    // A line left over from an earlier result. It must be back at 0 after each run, also when the
    // window is not shown, because it belonged to another file.
    list_.result_line = 7;
    ASSERT_EQ(run_program(0, list_), 1);
    // Written after the start, because the run chooses the temporary name.
    system_.files[list_.run_result_file] = c.content;
    end_all();
    poll_program_end(list_);
    EXPECT_EQ(system_.result_windows.size(), c.shown ? 1u : 0u);
    EXPECT_EQ(list_.result_line, 0);
  }

  // Termination message, show file and ANSI result.
  ProgramEntry& e = add("&Lint", "lint %FILE%");
  e.termination_message = 1;
  e.show_file = 1;
  e.result_is_ansi = 1;
  std::strcpy(e.show_file_name, "%NAME%.LOG");
  std::strcpy(e.result_file, "lint.txt");
  std::strcpy(e.working_directory, "C:\\WORK");
  boxes_.boxes.clear();
  ASSERT_EQ(run_program(1, list_), 1);
  end_all();
  poll_program_end(list_);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Program Lint terminated.");
  // The placeholder is replaced and the name completed with the run's working directory, although
  // the editor is back in C:\START when the file is opened.
  EXPECT_EQ(system_.opened, std::vector<std::string>{"C:\\WORK\\MAIN.LOG"});
  EXPECT_EQ(std::string(list_.result_file), "C:\\WORK\\lint.txt");
  // A named result belongs to the user and is not marked for deletion.
  EXPECT_EQ(list_.result_is_temporary, 0);
  EXPECT_EQ(list_.result_stream_flags, 0);
}

TEST_F(ProgramRunTest, SaveFailureAndFailedStart) {
  ProgramEntry& e = add("CC", "cc %FILE%");
  e.save_file = 1;
  e.export_file = 1;
  system_.write_ok = false;
  EXPECT_EQ(run_program(0, list_), 0);
  // Both commands are asked for, but the first one fails: the second is not sent and no program is
  // started.
  EXPECT_EQ(system_.commands, std::vector<unsigned>{2210});
  EXPECT_TRUE(system_.started.empty());

  system_.write_ok = true;
  system_.commands.clear();
  system_.start_fails = true;
  // A directory other than the start directory, so that a failed start which did not change back
  // would show.
  std::strcpy(e.working_directory, "D:\\ELSEWHERE");
  e.termination_message = 1;
  EXPECT_EQ(run_program(0, list_), 0);
  EXPECT_EQ(system_.commands, (std::vector<unsigned>{2210, 2250}));
  EXPECT_EQ(system_.directory, "C:\\START");
  // The entry asks for a message at the end, but a program that never began has no end: nothing
  // may be left to watch, and no handle to close.
  EXPECT_EQ(list_.watching, 0);
  EXPECT_EQ(list_.program_process, nullptr);
}

TEST_F(ProgramRunTest, RunnerNameAndCheckHelpers) {
  ProgramEntry& e = add_compiler("cc x");
  std::strcpy(e.redirection_program, "C:\\BIN\\MYRUN");
  ASSERT_EQ(run_program(0, list_), 1);
  // The runner's extension is set to .EXE whatever the entry says: MYRUN gets one, and other.pif
  // has its own replaced.
  EXPECT_EQ(system_.started.back().program, "C:\\BIN\\MYRUN.EXE");
  end_all();
  poll_program_end(list_);
  std::strcpy(e.redirection_program, "other.pif");
  ASSERT_EQ(run_program(0, list_), 1);
  EXPECT_EQ(system_.started.back().program, "other.EXE");

  // A program counts as interpreted by its extension, .BAT or .CMD, by the name cmd, or by the
  // file name in %COMSPEC%. The comparison ignores case, directory and an .EXE ending:
  // d:\other\Shell.exe matches D:\SH\SHELL.EXE, while shells.exe does not. The name bat alone has
  // no extension and does not count.
  const struct {
    const char* program;
    const char* interpreter;
    bool interpreted;
  } programs[] = {
      {"C:\\X\\RUN.BAT", "", true},
      {"go.cmd", "", true},
      {"cc.exe", "", false},
      {"bat", "", false},
      {"cmd", "", true},
      {"C:\\WINDOWS\\system32\\Cmd.Exe", "", true},
      {"shell", "D:\\SH\\SHELL.EXE", true},
      {"d:\\other\\Shell.exe", "D:\\SH\\SHELL.EXE", true},
      {"shells.exe", "D:\\SH\\SHELL.EXE", false},
      {"cc.exe", "D:\\SH\\", false},  // a %COMSPEC% without a file name names nothing
  };
  for (const auto& c : programs) {
    SCOPED_TRACE(std::string(c.program) + " with " + c.interpreter);
    EXPECT_EQ(is_interpreted_program(c.program, c.interpreter), c.interpreted);
  }
}

}  // namespace
}  // namespace zent
