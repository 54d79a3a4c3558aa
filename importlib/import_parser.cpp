// The construct parser of interchange files: file header, short info, options, nested construct lists and levels, delivered through the host's callbacks.
#include <cstring>
#include <initializer_list>

#include "importlib/import_session.h"
#include "importlib/import_texts.h"

namespace zent {
namespace imp {
namespace {

// Parses an interchange file top down: a table of construct rules drives a few mutually recursive
// methods, and accepted elements go straight to the host's callbacks instead of into a tree. The
// file header, the short info, the options and the outermost construct list are read in that fixed
// order. The stages share the session: one entry buffer that later reads fill anew, one keyword of
// lookahead, and the stop and mute state that decides whether callbacks are still made. Text must
// therefore be delivered or copied before the next line is read.
constexpr std::uint16_t kNone = 0xFFFF;

// Where an element's text comes from.
enum class TextFrom : std::uint8_t {
  NONE,
  LABEL,          // a Label line when the lookahead is one
  LINE,           // the next line when it is Line
  NEXT_ENTRY,     // the entry of the next line, whatever it is
  COND_LINE,      // the next line must be Line
  VRK_STATEMENT,  // Program line, CR LF, the line after it
  LUM_PROC,       // LumProcOptions, Line, EndLumProcOptions, LumProcDeclarations
  VARIABLE,       // Line, then VariableVariants
  COB_PROGRAM,    // the next line must be IdDiv
  DUMMY,
  TEXT,
  LEVEL,
};

struct ListRule {
  std::uint16_t role;
  std::uint16_t ender;
};

// One row of the grammar; the lists are read in array order after the text. KW_If gives element
// type 3 with list 8 up to Then, list 2 up to Else and list 3 up to EndIf; its optional_middle of
// 1 means that a missing Else costs a warning instead of an error.
struct ConstructRule {
  std::uint16_t keyword;
  // Rows may share a type, as While and PerformTestBefore share 4; list enders are matched against
  // the type, not the opening keyword.
  std::uint16_t type;
  TextFrom text;
  std::uint16_t param1;
  std::uint16_t closing;         // keyword that must be read last by a construct without lists
  std::uint8_t optional_middle;  // list whose closing keyword may be missing (a warning); 0xFF none
  std::uint8_t list_count;
  ListRule lists[5];
};

constexpr std::uint8_t kNo = 0xFF;

// Every opening keyword with its element type and child lists (role: keyword that ends it).
const ConstructRule kRules[] = {
    {KW_Dummy, 1, TextFrom::DUMMY, 0, kNone, kNo, 0, {}},
    {KW_VrkCommand, 2, TextFrom::LINE, 1007, KW_EndVrkCommand, kNo, 0, {}},
    {KW_VrkStatement, 2, TextFrom::VRK_STATEMENT, 1006, KW_EndVrkStatement, kNo, 0, {}},
    {KW_Variant, 71, TextFrom::LINE, 0, KW_EndVariant, kNo, 0, {}},
    {KW_Resource, 70, TextFrom::NEXT_ENTRY, 0, KW_EndResource, kNo, 0, {}},
    {KW_ProgramCall, 69, TextFrom::NEXT_ENTRY, 0, KW_EndProgramCall, kNo, 0, {}},
    {KW_If, 3, TextFrom::LABEL, 0, kNone, 1, 3, {{8, KW_Then}, {2, KW_Else}, {3, KW_EndIf}}},
    {KW_While, 4, TextFrom::LABEL, 0, kNone, kNo, 2, {{8, KW_WhileBody}, {4, KW_EndWhile}}},
    {KW_PerformTestBefore, 4, TextFrom::LABEL, 0, kNone, kNo, 2,
     {{8, KW_PerformTestBeforeBody}, {4, KW_EndPerformTestBefore}}},
    {KW_Cycle, 5, TextFrom::LABEL, 0, kNone, kNo, 1, {{4, KW_EndCycle}}},
    {KW_Loop, 5, TextFrom::LABEL, 0, kNone, kNo, 1, {{4, KW_EndLoop}}},
    {KW_WhenBreak, 6, TextFrom::NONE, 0, kNone, kNo, 1, {{8, KW_EndWhenBreak}}},
    {KW_WhenExit, 6, TextFrom::NONE, 0, kNone, kNo, 1, {{8, KW_EndWhenExit}}},
    {KW_OnCondition, 7, TextFrom::LABEL, 0, kNone, 0, 2, {{5, KW_OnConditionRest}, {6, KW_EndOnCondition}}},
    {KW_OnConditionBranch, 8, TextFrom::LABEL, 0, kNone, kNo, 2,
     {{8, KW_OnConditionBranchBody}, {7, KW_EndOnConditonBranch}}},
    {KW_And, 9, TextFrom::NONE, 0, kNone, kNo, 1, {{8, KW_EndAnd}}},
    {KW_Or, 10, TextFrom::NONE, 0, kNone, kNo, 1, {{8, KW_EndOr}}},
    {KW_Not, 11, TextFrom::NONE, 0, kNone, kNo, 1, {{8, KW_EndNot}}},
    {KW_LumCond, 12, TextFrom::COND_LINE, 0, KW_EndLumCond, kNo, 0, {}},
    {KW_RixCond, 12, TextFrom::COND_LINE, 0, KW_EndRixCond, kNo, 0, {}},
    {KW_Block, 13, TextFrom::LABEL, 0, kNone, kNo, 2, {{9, KW_BlockBody}, {4, KW_EndBlock}}},
    {KW_Level, 14, TextFrom::LEVEL, 0, kNone, kNo, 0, {}},
    {KW_Text, 15, TextFrom::TEXT, 0, kNone, kNo, 0, {}},
    {KW_OnSelector, 16, TextFrom::LABEL, 0, kNone, 1, 3,
     {{9, KW_OnSelectorList}, {5, KW_OnSelectorRest}, {6, KW_EndOnSelector}}},
    {KW_OnSelectorBranch, 17, TextFrom::LABEL, 0, kNone, kNo, 2,
     {{9, KW_OnSelectorBranchBody}, {7, KW_EndOnSelectorBranch}}},
    {KW_For, 18, TextFrom::LABEL, 0, kNone, kNo, 2, {{9, KW_ForBody}, {4, KW_EndFor}}},
    {KW_PerformBeforeVarying, 18, TextFrom::LABEL, 0, kNone, kNo, 2,
     {{9, KW_PerformBeforeVaryingBody}, {4, KW_EndPerformBeforeVarying}}},
    {KW_Repeat, 19, TextFrom::LABEL, 0, kNone, kNo, 2, {{4, KW_Until}, {8, KW_EndRepeat}}},
    {KW_PerformTestAfter, 19, TextFrom::LABEL, 0, kNone, kNo, 2, {{4, KW_Until}, {8, KW_EndPerformTestAfter}}},
    {KW_DoWhile, 19, TextFrom::LABEL, 0, kNone, kNo, 2, {{4, KW_Until}, {8, KW_EndDoWhile}}},
    {KW_Call, 20, TextFrom::NONE, 0, kNone, kNo, 1, {{9, KW_EndCall}}},
    {KW_PerformOutline, 20, TextFrom::NONE, 0, kNone, kNo, 1, {{9, KW_EndPerformOutline}}},
    {KW_InternalProcedureCall, 20, TextFrom::NONE, 0, kNone, kNo, 1, {{9, KW_EndInternalProcedureCall}}},
    {KW_WhenLeave, 21, TextFrom::NONE, 0, kNone, kNo, 2, {{8, KW_WhenLeaveBlock}, {9, KW_EndWhenLeave}}},
    {KW_Exit, 22, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_Break, 22, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_Detach, 23, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_Restart, 23, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_Goback, 23, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_Continue, 23, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_Leave, 24, TextFrom::NONE, 0, kNone, kNo, 1, {{9, KW_EndLeave}}},
    {KW_IfError, 25, TextFrom::NONE, 0, kNone, 0, 2, {{2, KW_IfErrorElse}, {3, KW_EndIfError}}},
    {KW_ActionBlock, 26, TextFrom::LABEL, 0, kNone, kNo, 3,
     {{9, KW_ActionBlockBody}, {4, KW_EndActionBlockBody}, {16, KW_EndActionBlock}}},
    {KW_LumProc, 27, TextFrom::LUM_PROC, 0, kNone, kNo, 3,
     {{12, KW_LumProcBody}, {4, KW_EndLumProcBody}, {16, KW_EndLumProc}}},
    {KW_FreeFormat, 28, TextFrom::LINE, 0, KW_EndFreeFormat, kNo, 0, {}},
    {KW_CSwitch, 29, TextFrom::NONE, 0, kNone, kNo, 2, {{9, KW_CSwitchBody}, {5, KW_EndCSwitch}}},
    {KW_CCaseBranch, 30, TextFrom::NONE, 0, kNone, kNo, 2, {{9, KW_CCaseBranchBody}, {7, KW_EndCCaseBranch}}},
    {KW_Default, 31, TextFrom::NONE, 0, kNone, kNo, 1, {{7, KW_EndDefault}}},
    {KW_Alternative, 31, TextFrom::NONE, 0, kNone, kNo, 1, {{7, KW_EndAlternative}}},
    {KW_Return, 32, TextFrom::NONE, 0, kNone, kNo, 1, {{9, KW_EndReturn}}},
    {KW_Variable, 33, TextFrom::VARIABLE, 0, kNone, kNo, 1, {{4, KW_EndVariable}}},
    {KW_CobProgram, 34, TextFrom::COB_PROGRAM, 0, kNone, 2, 5,
     {{12, KW_EnvDiv}, {14, KW_DataDiv}, {15, KW_ProcDivParam}, {13, KW_ProcDivBody}, {4, KW_EndCobProgram}}},
    {KW_Section, 35, TextFrom::NONE, 0, kNone, kNo, 2, {{9, KW_SectionBody}, {4, KW_EndSection}}},
    {KW_Paragraph, 36, TextFrom::NONE, 0, kNone, kNo, 2, {{9, KW_ParagraphBody}, {4, KW_EndParagraph}}},
    {KW_PerformInline, 37, TextFrom::NONE, 0, kNone, kNo, 1, {{4, KW_EndPerformInline}}},
    {KW_PerformTimes, 38, TextFrom::NONE, 0, kNone, kNo, 2, {{9, KW_PerformTimesBody}, {4, KW_EndPerformTimes}}},
    {KW_PerformAfterVarying, 39, TextFrom::NONE, 0, kNone, kNo, 2, {{9, KW_Varying}, {4, KW_EndPerformAfterVarying}}},
    {KW_ExitPerform, 40, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_ExitToTest, 41, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_ExitProgram, 42, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_ExternalCall, 43, TextFrom::NONE, 0, kNone, 0, 2, {{9, KW_ExternalCallParam}, {13, KW_EndExternalCall}}},
    {KW_Exception, 44, TextFrom::NONE, 0, kNone, kNo, 4,
     {{10, KW_OnException}, {11, KW_ExceptionBody}, {2, KW_NotExceptionBody}, {3, KW_EndException}}},
    {KW_Evaluate, 45, TextFrom::NONE, 0, kNone, 1, 3,
     {{9, KW_EvaluateBody}, {5, KW_EvaluateOther}, {4, KW_EndEvaluate}}},
    {KW_Search, 46, TextFrom::NONE, 0, kNone, kNo, 3, {{9, KW_AtEnd}, {4, KW_SearchBody}, {5, KW_EndSearch}}},
    {KW_Entry, 47, TextFrom::NONE, 0, kNone, 0, 2, {{9, KW_EntryUsing}, {13, KW_EndEntry}}},
    {KW_Procedure, 48, TextFrom::NONE, 0, kNone, kNo, 2, {{9, KW_ProcedureBody}, {4, KW_EndProcedure}}},
    {KW_Object, 48, TextFrom::NONE, 0, kNone, kNo, 2, {{9, KW_ObjectBody}, {4, KW_EndObject}}},
    {KW_Function, 48, TextFrom::NONE, 0, kNone, kNo, 2, {{9, KW_FunctionBody}, {4, KW_EndFunction}}},
    {KW_Choice, 49, TextFrom::NONE, 0, kNone, kNo, 1, {{5, KW_EndChoice}}},
    {KW_Iteration, 50, TextFrom::NONE, 0, kNone, kNo, 3,
     {{9, KW_IterationBody}, {4, KW_EndIterationBody}, {17, KW_EndIteration}}},
    {KW_Frame, 51, TextFrom::NONE, 0, kNone, kNo, 3, {{9, KW_FrameBody}, {4, KW_EndFrameBody}, {18, KW_EndFrame}}},
    {KW_BeginBlock, 52, TextFrom::LABEL, 0, kNone, kNo, 2, {{9, KW_BeginBlockBody}, {4, KW_EndBeginBlock}}},
    {KW_JumpRestart, 54, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_RixIf, 58, TextFrom::LABEL, 0, kNone, kNo, 1, {{5, KW_EndRixIf}}},
    {KW_RixElse, 59, TextFrom::NONE, 0, kNone, kNo, 1, {{7, KW_EndRixElse}}},
    {KW_RixThen, 59, TextFrom::NONE, 0, kNone, kNo, 1, {{7, KW_EndRixThen}}},
    {KW_IfCmdError, 60, TextFrom::LABEL, 0, kNone, kNo, 1, {{5, KW_EndIfCmdError}}},
    {KW_IfBlockError, 61, TextFrom::LABEL, 0, kNone, kNo, 1, {{5, KW_EndIfBlockError}}},
    {KW_Xor, 62, TextFrom::NONE, 0, kNone, kNo, 1, {{8, KW_EndXor}}},
    {KW_RixProcedure, 63, TextFrom::NONE, 0, kNone, kNo, 5,
     {{19, KW_RixProcedureParameters}, {20, KW_RixInternalProcedures}, {22, KW_RixProcedureBody},
      {4, KW_EndRixProcedureBody}, {16, KW_EndRixProcedure}}},
    {KW_RixIfBranch, 64, TextFrom::NONE, 0, kNone, kNo, 2, {{8, KW_RixIfBranchBody}, {7, KW_EndRixIfBranch}}},
    {KW_Class, 65, TextFrom::NONE, 0, kNone, kNo, 3, {{9, KW_ClassBody}, {4, KW_EndClassBody}, {18, KW_EndClass}}},
    {KW_Private, 66, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_Public, 67, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_Protected, 68, TextFrom::NONE, 0, kNone, kNo, 0, {}},
    {KW_Thru, 72, TextFrom::LABEL, 0, kNone, kNo, 2, {{9, KW_ThruBody}, {4, KW_EndThru}}},
    {KW_ASMCycle, 73, TextFrom::LABEL, 0, kNone, kNo, 2, {{9, KW_ASMCycleBody}, {4, KW_EndASMCycle}}},
    {KW_ASMCase, 74, TextFrom::LABEL, 0, kNone, kNo, 2, {{9, KW_ASMCaseBody}, {5, KW_EndASMCase}}},
    {KW_ASMExit, 75, TextFrom::LABEL, 0, kNone, kNo, 1, {{9, KW_EndASMExit}}},
    {KW_InternalProcedure, 76, TextFrom::NONE, 0, kNone, kNo, 5,
     {{9, KW_InternalProcedureOptions}, {19, KW_InternalProcedureParameters}, {20, KW_InternalProcedureBody},
      {4, KW_EndInternalProcedureBody}, {16, KW_EndInternalProcedure}}},
};

// Keywords that end a list only in some roles of their construct (elsewhere: 10800, skipped).
struct RoleLimit {
  std::uint16_t keyword;
  std::uint16_t roles[2];  // 0xFFFF: any role of the owner
};
// Searched by ends_list before the general role check. EndIf may close list 3 or, when Else is
// missing, list 2 already; in list 8 it is reported and the list goes on.
const RoleLimit kRoleLimits[] = {
    {KW_EndIf, {2, 3}},         {KW_EndOnCondition, {5, 6}}, {KW_EndOnSelector, {5, 6}},
    {KW_EndEvaluate, {5, 4}},   {KW_ProcDivBody, {15, 13}},  {KW_EndXor, {8, 8}},
    {KW_EndIfError, {kNone, kNone}}, {KW_EndExternalCall, {kNone, kNone}}, {KW_EndEntry, {kNone, kNone}},
};

// Keywords out of place in a list are reported and skipped (Label, LevelBody, EndText and the
// other parts of constructs), except the header keywords 0 to 12 and these, which are skipped
// without a message.
const std::uint16_t kSilentStrays[] = {KW_EndVrkCommand, KW_Program,   KW_EndVrkStatement, KW_EndVariant,
                                       KW_EndResource,   KW_EndProgramCall, KW_EntryName, KW_Offset,
                                       KW_VariableVariants, KW_Privileges, KW_EndRixCond};

// The option keywords and the header element each one delivers.
enum class OptionValue : std::uint8_t { VERTICAL, YES, TEXT };
struct OptionRule {
  std::uint16_t keyword;
  std::uint16_t type;
  OptionValue value;
};
const OptionRule kOptionRules[] = {
    {KW_IfLayout, 1001, OptionValue::VERTICAL}, {KW_LevelNumbers, 1002, OptionValue::YES},
    {KW_LineNumbers, 1003, OptionValue::YES},   {KW_ConstructNumbers, 1003, OptionValue::YES},
    {KW_ScreenFont, 1004, OptionValue::TEXT},   {KW_PrinterFont, 1005, OptionValue::TEXT},
    {KW_LastLevelId, 1006, OptionValue::TEXT},  {KW_Privileges, 1007, OptionValue::TEXT},
};

template <typename T, std::size_t N>
bool contains(const T (&list)[N], std::uint16_t v) {
  for (const T& x : list)
    if (x == v) return true;
  return false;
}

// --- The rules as they hold for the host of this call -----------------------------------

struct HostRules {
  // Points into adjusted_rules of the same Parser, so a copied Parser would still refer to the
  // rows of the first one. Null for a keyword that opens nothing.
  const ConstructRule* opening[kKeywordCount];
  std::uint16_t ender_owner[kKeywordCount];  // kNone: the keyword ends no list
  std::uint16_t ender_role[kKeywordCount];
};

// The rule with the host's element types and roles.
ConstructRule adjusted(const Session& s, const ConstructRule& rule) {
  ConstructRule r = rule;
  const bool rix = s.edition_bit & EDITION_RIX;
  const bool cob = s.edition_bit & EDITION_COB;
  if (rix) {
    if (r.type == 4) r.type = 56;
    if (r.type == 18) {
      r.type = 55;
      r.lists[0].role = 21;
    }
    if (r.type == 19) r.type = 57;
    if (r.keyword == KW_ActionBlock) {
      r.type = 53;
      // Moves the three lists one place up, from the last to the first so that none is
      // overwritten, and puts the head list in front: roles 9, 4, 16 become 10, 9, 4, 16.
      r.list_count = 4;
      r.lists[3] = r.lists[2];
      r.lists[2] = r.lists[1];
      r.lists[1] = r.lists[0];
      r.lists[0] = {10, KW_ActionBlockHead};
    }
  }
  // For this host the two lists of Repeat, PerformTestAfter and DoWhile trade roles: the part up
  // to Until becomes 8 and the part after it 4.
  if (cob && r.type == 19) {
    r.lists[0].role = 8;
    r.lists[1].role = 4;
  }
  if (s.vr_function && r.keyword == KW_Function) r.type = 77;
  return r;
}

// Recursive-descent parser over the session. The methods pass failure on through s.state rather
// than through return values: once it is set, loops end, and callbacks and reports fall silent.
struct Parser {
  Session& s;
  HostRules rules;
  ConstructRule adjusted_rules[sizeof kRules / sizeof kRules[0]];

  explicit Parser(Session& session) : s(session) {
    for (std::uint16_t i = 0; i < kKeywordCount; ++i) {
      rules.opening[i] = nullptr;
      rules.ender_owner[i] = kNone;
      rules.ender_role[i] = kNone;
    }
    std::size_t n = 0;
    for (const ConstructRule& rule : kRules) {
      // Adjusted before it is entered in the lookup tables, so these hold the host's types and
      // roles and agree with the kind and role the lists are read under.
      adjusted_rules[n] = adjusted(s, rule);
      const ConstructRule& r = adjusted_rules[n++];
      rules.opening[r.keyword] = &r;
      for (std::uint8_t j = 0; j < r.list_count; ++j) {
        // Until is written by three rows, but with the same type and role, so their order does not
        // matter. A new row that shares an ender with a row of another type would overwrite its
        // owner.
        rules.ender_owner[r.lists[j].ender] = r.type;
        rules.ender_role[r.lists[j].ender] = r.lists[j].role;
      }
    }
    // A level's body is a list of kind 14, role 4, that EndLevel ends.
    rules.ender_owner[KW_EndLevel] = 14;
    rules.ender_role[KW_EndLevel] = 4;
  }

  // State silences the host for good, mute only while the lists of a dropped element are read.
  // Mute is a counter because dropped elements can nest; messages are still sent while it is set.
  bool delivering() const { return s.state == 0 && s.mute == 0; }
  void check(int callback_result) {
    // A nonzero answer from the host ends the parse but counts as no error, so the result still
    // comes from the counters.
    if (callback_result) s.state |= STATE_STOP;
  }
  void tree_start(std::uint16_t kind, std::uint16_t role) {
    if (delivering() && s.record->write_tree_start) check(s.record->write_tree_start(s.record->user_value, kind, role));
  }
  void tree_end() {
    if (delivering() && s.record->write_tree_end) check(s.record->write_tree_end(s.record->user_value));
  }
  std::uint16_t wdx_line() const { return (s.edition_bit & (EDITION_LUM | EDITION_RIX)) ? s.message_line : 0; }

  void emit_element(std::uint16_t type, const char* text, std::uint16_t p1, std::uint16_t p2,
                    std::uint16_t number, std::uint16_t line) {
    if (!delivering() || !s.record->write_element) return;
    check(s.record->write_element(s.record->user_value, number, type, 0, line, text, 0, nullptr, 0,
                                  nullptr, p1, p2));
  }

  // The element-state check of a list; false when the element is dropped.
  bool emit_branch_element(std::uint16_t type, const char* text, std::uint16_t p1, std::uint16_t p2,
                           std::uint8_t& list_state, std::uint16_t role, std::uint16_t number,
                           std::uint16_t line) {
    if (!accept_into_list(type, list_state, role)) return false;
    emit_element(type, text, p1, p2, number, line);
    return true;
  }

  // list_state is 0 for an empty list, 1 after a placeholder (type 1) and 2 after a real element.
  // Outside role 8, which takes any mix, a list holds either one placeholder or real elements:
  // Dummy followed by Text leaves state 1 and drops Text with an error, while Text followed by
  // Dummy leaves state 2 and drops Dummy with a warning.
  bool accept_into_list(std::uint16_t type, std::uint8_t& list_state, std::uint16_t role) {
    if (role == 8) {
      list_state = 2;
      return true;
    }
    if (type == 1) {
      if (list_state == 0) {
        list_state = 1;
        return true;
      }
      report_warning(s, s.message_line, IDS_IMP_INVALID_ELEMENT);
      return false;
    }
    if (list_state == 1) {
      report_error(s, s.message_line, IDS_IMP_INVALID_ELEMENT, true);
      return false;
    }
    list_state = 2;
    return true;
  }

  // Stands in for a list the file lacks. The placeholder carries the owner and role as its
  // parameters, as the one made for Dummy does.
  void emit_empty_branch(std::uint16_t owner, std::uint16_t role) {
    tree_start(owner, role);
    emit_element(1, nullptr, owner, role, 0, 0);
    tree_end();
  }

  void expected(std::uint16_t keyword, bool continues = true) {
    report_error(s, s.message_line, IDS_IMP_KEYWORD_EXPECTED, continues, keyword_text(s, keyword));
  }
  void unexpected(std::uint16_t keyword) {
    report_error(s, s.message_line, IDS_IMP_UNEXPECTED_KEYWORD, true, keyword_text(s, keyword));
  }
  // Negative when the line is no keyword line, so test the result before casting it to an index.
  int read() { return read_entry(s).keyword; }

  // --- Fixed parts ---------------------------------------------------------------------

  void check_file_header() {
    if (s.state) return;
    s.lookahead = kNoLookahead;
    const int kw = read();
    // A first line that is no keyword line is no header either: without one the file's
    // edition is unknown, so nothing of it may be taken.
    if (kw != KW_Zentavir) {
      expected(KW_Zentavir, false);
      return;
    }
    char edition[4] = {};
    // For the entry "COB V4.0" this takes COB, and the part below stores 4.0 as file_version; both
    // stop at a blank.
    for (int i = 0; i < 3 && s.entry[i] && s.entry[i] != ' '; ++i) edition[i] = s.entry[i];
    const char* p = s.entry;
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
    // Without a V the version stays empty, which compares below any version text, so the file is
    // treated as an old one.
    if (*p == 'V') {
      ++p;
      int i = 0;
      for (; i < 4 && p[i] && p[i] != ' '; ++i) s.file_version[i] = p[i];
      s.file_version[i] = '\0';
    }
    if (std::strcmp(edition, s.host_code) == 0) return;
    // Hosts with one of these two bits also take files of the editions listed; other hosts need an
    // exact match.
    if (s.edition_bit & (EDITION_VR | EDITION_VRX)) {
      static const char* const kAccepted[] = {"C", "CPP", "COL", "ASM", "COB", "VR", "VRX"};
      for (const char* code : kAccepted)
        if (std::strcmp(edition, code) == 0) return;
    }
    report_error(s, s.message_line, IDS_IMP_OTHER_EDITION, false, shown_edition(s, edition),
                 shown_edition(s, s.host_code));
  }

  // A wrong keyword is reported without stopping, so that both ends of the section can be checked
  // in one pass; bad then ends the parse after the last check.
  void parse_short_info() {
    if (s.state) return;
    bool bad = false;
    ReadResult r = read_entry(s);
    if (r.keyword != KW_ShortInfo) {
      expected(KW_ShortInfo);
      bad = true;
    }
    if (s.state) return;
    r = read_entry(s);
    if (r.keyword == KW_Line) {
      if (!r.whole) bad = true;
      emit_element(1000, s.entry, 0, 0, 0, 0);
      r = read_entry(s);
    } else {
      emit_element(1000, nullptr, 0, 0, 0, 0);
    }
    if (r.keyword != KW_EndShortInfo) {
      expected(KW_EndShortInfo);
      bad = true;
    }
    if (bad) s.state |= STATE_STOP;
  }

  // The file holds the option's value in words of the host's language, so it is compared with the
  // host's own texts. A caller with fewer than three ids repeats one.
  bool entry_is_one_of(unsigned a, unsigned b, unsigned c) {
    for (unsigned id : {a, b, c}) {
      char text[32];
      if (s.host->load_host_string(s.instance, id, text, sizeof text) > 0 && std::strcmp(text, s.entry) == 0)
        return true;
    }
    return false;
  }

  void parse_options() {
    if (s.state) return;
    const int first = read();
    if (first != KW_Options) {
      expected(KW_Options);
      s.state |= STATE_STOP;
      return;
    }
    while (!s.state) {
      const int kw = read();
      if (kw < 0) continue;
      if (kw == KW_EndOptions) return;
      const OptionRule* rule = nullptr;
      for (const OptionRule& r : kOptionRules)
        if (r.keyword == kw) rule = &r;
      // A keyword that is neither an option nor the end of the section stops the parse, while
      // lines without a keyword are passed over.
      if (!rule) {
        expected(KW_EndOptions, false);
        return;
      }
      switch (rule->value) {
        case OptionValue::VERTICAL:
          emit_element(rule->type, nullptr, entry_is_one_of(659, 659, 659) ? 1 : 0, 0, 0, 0);
          break;
        case OptionValue::YES:
          emit_element(rule->type, nullptr, entry_is_one_of(652, 699, 697) ? 1 : 0, 0, 0, 0);
          break;
        case OptionValue::TEXT:
          emit_element(rule->type, s.entry, 0, 0, 0, 0);
          break;
      }
    }
  }

  // --- Lists ---------------------------------------------------------------------------

  std::uint16_t parse_construct_list(std::uint16_t kind, std::uint16_t role, std::uint16_t depth) {
    if (s.state) return kNoLookahead;
    if (depth >= kMaxListNesting) {
      // Deeper than any diagram the program can hold: end the parse instead of the stack.
      s.nesting_overflow = true;
      s.state |= STATE_STOP;
      return kNoLookahead;
    }
    tree_start(kind, role);
    std::uint8_t list_state = 0;
    std::uint16_t ended_by = kNoLookahead;
    bool ended = false;
    while (!ended && !s.state) {
      const int read_keyword = read();
      if (read_keyword < 0) continue;
      const std::uint16_t kw = static_cast<std::uint16_t>(read_keyword);
      // Only this line is skipped; the lines that follow it are read as part of the current list.
      if (s.table[kw].mask == 0) {
        report_error(s, s.message_line, IDS_IMP_NOT_IMPORTABLE, true, keyword_text(s, kw),
                     shown_edition(s, s.host_code));
        continue;
      }
      if (const ConstructRule* rule = rules.opening[kw]) {
        parse_construct(*rule, kind, role, depth, list_state);
        // The outermost list ends with its first Level, so lines after that Level are not read.
        if (kw == KW_Level && depth == 0) {
          ended = true;
          ended_by = kw;
        }
        continue;
      }
      if (rules.ender_owner[kw] != kNone) {
        if (ends_list(kw, kind, role)) {
          ended = true;
          ended_by = kw;
        }
        continue;
      }
      if (!contains(kSilentStrays, kw) && kw > KW_EndOptions) unexpected(kw);
    }
    // An empty list gets a placeholder and a warning, except the body of a Level or Variable,
    // which may be empty. After a stop neither is wanted, as the list was cut off rather than
    // empty.
    if (list_state == 0 && !(role == 4 && (kind == 14 || kind == 33)) && !s.state) {
      report_warning(s, s.message_line, IDS_IMP_INCOMPLETE);
      emit_branch_element(1, nullptr, kind, role, list_state, role, 0, 0);
    }
    tree_end();
    return ended_by;
  }

  // Whether keyword kw, which ends lists of some construct, ends this list.
  bool ends_list(std::uint16_t kw, std::uint16_t kind, std::uint16_t role) {
    // An ender of another construct is reported and leaves this list open, so a stray line does
    // not close it.
    if (rules.ender_owner[kw] != kind) {
      unexpected(kw);
      return false;
    }
    for (const RoleLimit& limit : kRoleLimits) {
      if (limit.keyword != kw) continue;
      if (limit.roles[0] == kNone || limit.roles[0] == role || limit.roles[1] == role) return true;
      unexpected(kw);
      return false;
    }
    // Right construct, wrong list: reported, yet the list ends so that parse_child_lists can catch
    // up. EndWhile in list 8 of a While ends it there, and list 4 is then delivered empty.
    if (rules.ender_role[kw] != role) unexpected(kw);
    return true;
  }

  // Branches belong in the branch lists of certain constructs: OnSelectorBranch, for one, fits
  // list 5 or 6 of type 16 and list 5 or 4 of type 45. The caller reports a refusal but still
  // reads the construct, so that its lines are used up.
  bool placement_refused(std::uint16_t kw, std::uint16_t kind, std::uint16_t role) {
    switch (kw) {
      case KW_OnConditionBranch:
        return kind != 7 && kind != 46;
      case KW_OnSelectorBranch:
        return !((kind == 16 && (role == 5 || role == 6)) || (kind == 45 && (role == 5 || role == 4)));
      case KW_CCaseBranch:
      case KW_RixIfBranch:
        return role != 5;
      case KW_Default:
      case KW_Alternative:
        return !(role == 5 && (kind == 29 || kind == 49));
      case KW_RixElse:
      case KW_RixThen:
        return !(role == 5 && (kind == 58 || kind == 60 || kind == 61));
      default:
        return false;
    }
  }

  // Reads the expected keyword; reports it when another one comes.
  void expect_line(std::uint16_t keyword) {
    if (read() != keyword) expected(keyword);
  }

  void parse_construct(const ConstructRule& rule, std::uint16_t kind, std::uint16_t role,
                       std::uint16_t depth, std::uint8_t& list_state) {
    // Taken before the reads below, which replace the entry.
    const std::uint16_t number = static_cast<std::uint16_t>(entry_int(s.entry));
    const std::uint16_t line = wdx_line();
    if (placement_refused(rule.keyword, kind, role)) unexpected(rule.keyword);
    std::uint16_t p1 = rule.param1;
    std::uint16_t p2 = 0;
    if (rule.type == 2) p2 = (role == 9 && (kind == 20 || kind == 76)) ? 0 : 1;

    // These three deliver themselves and return, so they pass neither the closing check nor the
    // child lists; their rows have none.
    switch (rule.text) {
      case TextFrom::DUMMY:
        emit_branch_element(1, nullptr, kind, role, list_state, role, 0, 0);
        return;
      case TextFrom::TEXT:
        parse_text(kind, role, list_state, number, line);
        return;
      case TextFrom::LEVEL:
        parse_level(depth, role, list_state);
        return;
      default:
        break;
    }

    bool delivered = false;
    int last = -1;  // the keyword read after the text, for the closing check
    switch (rule.text) {
      case TextFrom::LABEL: {
        const char* text = nullptr;
        // Looked at before reading: a missing Label must leave the line for the first child list.
        if (s.lookahead == KW_Label) {
          read();
          text = s.entry;
        }
        delivered = emit_branch_element(rule.type, text, p1, p2, list_state, role, number, line);
        break;
      }
      case TextFrom::LINE:
      case TextFrom::VARIABLE: {
        const int kw = read();
        // Delivered before the next read, because the text lies in the shared entry buffer.
        delivered = emit_branch_element(rule.type, kw == KW_Line ? s.entry : nullptr, p1, p2, list_state,
                                        role, number, line);
        // Without a Line the keyword just read is itself the candidate for the end: VrkCommand
        // followed at once by EndVrkCommand gives null text and no error.
        last = kw == KW_Line ? read() : kw;
        if (rule.text == TextFrom::VARIABLE && last != KW_VariableVariants) expected(KW_VariableVariants);
        break;
      }
      case TextFrom::NEXT_ENTRY:
        last = read();
        delivered = emit_branch_element(rule.type, last >= 0 ? s.entry : nullptr, p1, p2, list_state, role,
                                        number, line);
        break;
      case TextFrom::COND_LINE: {
        const int kw = read();
        if (kw != KW_Line) expected(KW_Line);
        delivered = emit_branch_element(rule.type, kw == KW_Line ? s.entry : nullptr, p1, p2, list_state,
                                        role, number, line);
        last = read();
        break;
      }
      case TextFrom::VRK_STATEMENT: {
        const char* text = nullptr;
        if (read() == KW_Program) {
          std::size_t len = s.entry_len;
          // Needs room for CR LF. A first line of 10 characters grows to 12, and the second is
          // read in behind it from position 12, so the host gets one text.
          if (len + 2 <= kEntryMax) {
            s.entry[len++] = '\r';
            s.entry[len++] = '\n';
            s.entry[len] = '\0';
            s.entry_len = len;
            read_entry(s, len);
          }
          text = s.entry;
        }
        delivered = emit_branch_element(rule.type, text, p1, p2, list_state, role, number, line);
        last = read();
        break;
      }
      case TextFrom::LUM_PROC: {
        const char* text = nullptr;
        expect_line(KW_LumProcOptions);
        const int kw = read();
        if (kw == KW_Line) text = s.entry;
        delivered = emit_branch_element(rule.type, text, p1, p2, list_state, role, number, line);
        // Without a Line, kw already holds what must be EndLumProcOptions, so reading again would
        // lose a line.
        if (kw == KW_Line)
          expect_line(KW_EndLumProcOptions);
        else if (kw != KW_EndLumProcOptions)
          expected(KW_EndLumProcOptions);
        expect_line(KW_LumProcDeclarations);
        break;
      }
      case TextFrom::COB_PROGRAM:
        expect_line(KW_IdDiv);
        delivered = emit_branch_element(rule.type, nullptr, p1, p2, list_state, role, number, line);
        break;
      default:
        delivered = emit_branch_element(rule.type, nullptr, p1, p2, list_state, role, number, line);
        break;
    }
    if (rule.closing != kNone && last != rule.closing) expected(rule.closing);

    // A dropped element's lists are still read, so that its lines are used up.
    if (!delivered) ++s.mute;
    parse_child_lists(rule, depth);
    if (!delivered) --s.mute;
  }

  // Reads the lists in the order of the rule and compares the keyword that ended each with the one
  // planned. A match moves on to the next list; a keyword that belongs to a later list means parts
  // are missing; any other is reported, and the next list is read as usual.
  void parse_child_lists(const ConstructRule& rule, std::uint16_t depth) {
    for (std::uint8_t j = 0; j < rule.list_count; ++j) {
      const std::uint16_t got = parse_construct_list(rule.type, rule.lists[j].role, depth + 1);
      if (s.state) return;
      // RixElse and RixThen share type 59, and either end keyword closes either of them without a
      // report.
      if (got == rule.lists[j].ender || (rule.type == 59 && (got == KW_EndRixElse || got == KW_EndRixThen)))
        continue;
      std::uint8_t k = j + 1;
      while (k < rule.list_count && rule.lists[k].ender != got) ++k;
      if (k == rule.list_count) {
        expected(rule.lists[j].ender);
        continue;
      }
      // A later part's keyword: the parts in between are missing and stand as empty lists.
      if (j == rule.optional_middle && k == j + 1)
        report_warning(s, s.message_line, IDS_IMP_KEYWORD_EXPECTED, keyword_text(s, rule.lists[j].ender));
      else
        expected(rule.lists[j].ender);
      // For an If without Else, list 2 is ended by EndIf, so j is 1 and k is 2: one warning, then
      // list 3 is delivered empty. Setting j to k afterwards keeps the loop from reading the
      // filled parts.
      for (std::uint8_t m = j + 1; m <= k; ++m) emit_empty_branch(rule.type, rule.lists[m].role);
      j = k;
    }
  }

  void parse_text(std::uint16_t kind, std::uint16_t role, std::uint8_t& list_state, std::uint16_t number,
                  std::uint16_t line) {
    std::uint16_t p1 = 0;
    int kw = read();
    // Files for this host carry an Offset line before the text. If it is missing, the line just
    // read is kept and tested as the Line instead.
    if (s.edition_bit & EDITION_COB) {
      if (kw == KW_Offset) {
        p1 = static_cast<std::uint16_t>(entry_int(s.entry));
        kw = read();
      } else {
        expected(KW_Offset);
      }
    }
    if (kw == KW_Line) {
      // Up to version 4.0 the text in list 13 of types 43 and 34 gets USING put in front. The
      // versions are compared as text, and an empty one counts as old.
      if ((s.edition_bit & EDITION_COB) && role == 13 && (kind == 43 || kind == 34) &&
          std::strcmp(s.file_version, "4.0") <= 0)
        add_using_prefix();
      emit_branch_element(15, s.entry, p1, 0, list_state, role, number, line);
      kw = read();
    } else if (kw == KW_EndText) {
      emit_branch_element(15, nullptr, p1, 0, list_state, role, number, line);
    } else {
      expected(KW_Line);
    }
    if (kw != KW_EndText) expected(KW_EndText);
  }

  // Shifts the text by six characters inside the entry buffer: A B of length 3 becomes USING A B
  // of length 9. memmove is needed because the two ranges overlap.
  void add_using_prefix() {
    static const char kUsing[] = "USING ";
    std::size_t len = s.entry_len;
    // A longer text is cut to 29978 characters and three dots, 29981 in all; with the prefix that
    // makes at most 29987 and the NUL.
    if (len > 29981) {
      report_warning(s, s.message_line, IDS_IMP_USING_TOO_LONG);
      len = 29978;
      std::memcpy(s.entry + len, "...", 3);
      len += 3;
    }
    std::memmove(s.entry + 6, s.entry, len);
    std::memcpy(s.entry, kUsing, 6);
    s.entry_len = len + 6;
    s.entry[s.entry_len] = '\0';
  }

  // Decides how the Level line is read and whether the outermost level has title lines. An empty
  // version counts as old too, and 5.0 itself is still old.
  bool old_level_layout() const {
    return (s.edition_bit & (EDITION_COL | EDITION_ASM)) && std::strcmp(s.file_version, "5.0") <= 0;
  }

  // Reads a Level in file order: numbers, an optional entry name, an optional title, the body. The
  // level is opened with write_level_start and closed with write_level_end, so it goes through
  // accept_into_list directly instead of emit_branch_element.
  void parse_level(std::uint16_t depth, std::uint16_t role, std::uint8_t& list_state) {
    std::uint16_t level_line = 0;
    std::uint32_t level_id = 0;
    if (old_level_layout()) {
      level_line = static_cast<std::uint16_t>(entry_int(s.entry));
    } else {
      level_id = static_cast<std::uint32_t>(entry_long(s.entry));
      const char* colon = std::strchr(s.entry, ':');
      level_line = colon ? static_cast<std::uint16_t>(entry_int(colon + 1)) : 0;
    }
    // A level after a placeholder is refused like any other element; its lines are used up.
    const bool delivered = accept_into_list(14, list_state, role);
    if (!delivered) ++s.mute;

    char* entry_name = nullptr;
    if (s.lookahead == KW_EntryName) {
      read();
      // Copied because reading the title replaces the entry, while the host gets both in one call.
      entry_name = static_cast<char*>(s.host->alloc(kEntryBufferSize));
      if (!entry_name) {
        // No return here: the steps below test s.state, and the mute count must still be taken
        // back at the end.
        s.state |= STATE_NO_MEMORY;
      } else {
        std::memcpy(entry_name, s.entry, s.entry_len + 1);
      }
    }
    std::uint16_t text_number = 0;
    std::uint16_t offset = 0;
    const char* title = nullptr;
    bool title_line = false;
    if (!s.state && !(depth == 0 && old_level_layout()) && s.lookahead != KW_LevelBody) {
      int kw = read();
      if (kw == KW_Dummy) {
      } else if (kw == KW_Text) {
        text_number = static_cast<std::uint16_t>(entry_int(s.entry));
        kw = read();
        if (kw == KW_Offset) {
          offset = static_cast<std::uint16_t>(entry_int(s.entry));
          kw = read();
        }
        if (kw == KW_Line) {
          // Points into the entry buffer, so EndText is not read until the host has had the title.
          title = s.entry;
          title_line = true;
        } else {
          expected(KW_Line);
        }
      } else if (kw >= 0) {
        unexpected(static_cast<std::uint16_t>(kw));
      }
    }
    // Passed by address to write_level_start and by value to write_level_end, so a value the host
    // stores there comes back with the matching end. As a local it is separate for each nested
    // level.
    std::uint32_t position = 0;
    if (delivering() && s.record->write_level_start)
      check(s.record->write_level_start(s.record->user_value, level_line, offset, text_number, title, &position,
                                        level_id, 0, entry_name));
    // Released right after the call, so the pointer is valid for the host only during it.
    if (entry_name) s.host->release(entry_name);
    if (title_line && read() != KW_EndText) expected(KW_EndText);
    if (!s.state && read() != KW_LevelBody) expected(KW_LevelBody);
    const std::uint16_t got = parse_construct_list(14, 4, depth + 1);
    if (got != KW_EndLevel) expected(KW_EndLevel);
    if (delivering() && s.record->write_level_end)
      check(s.record->write_level_end(s.record->user_value, position, 0, 0, s.message_line));
    if (!delivered) --s.mute;
  }
};

}  // namespace

// Runs the fixed sections in file order. No check stands between them, because each returns at
// once when s.state is set.
void parse_interchange_file(Session& s) {
  if (s.state) return;
  s.message_line = s.line = 1;
  // The rules of this call are made once here; the recursion below keeps small frames.
  Parser parser(s);
  parser.check_file_header();
  parser.parse_short_info();
  parser.parse_options();
  // Kind 14 and role 4 are those of a Level body; depth 0 is what ends this list after one Level.
  parser.parse_construct_list(14, 4, 0);
}

}  // namespace imp
}  // namespace zent
