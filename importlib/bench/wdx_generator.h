// Generated interchange files of a chosen number of constructs, as the editor's export writes them (for the benchmark and the scaling tests).
#pragma once

#include <string>

namespace zent {

// A file of edition `edition` with one level holding `constructs` constructs: statements,
// ifs with multi-line labels, loops and switches, nested a few deep.
inline std::string generate_wdx(std::size_t constructs, const char* edition = "JAV") {
  std::string out;
  out.reserve(constructs * 64 + 512);
  out += "Zentavir=";
  out += edition;
  out += " V6.0 27.12.2026 10:00\r\nShortInfo;\r\nLine=generated\r\nEndShortInfo;\r\nOptions;\r\n"
         "IfLayout=vertical\r\nLevelNumbers=yes\r\nLineNumbers=no\r\nLastLevelId=1\r\nEndOptions;\r\n"
         "Level=1:1\r\nText;\r\nLine=main()\r\nEndText;\r\nLevelBody;\r\n";
  std::size_t line = 2;
  for (std::size_t i = 0; i < constructs; ++i) {
    const std::string n = std::to_string(line++ % 30000 + 1);
    switch (i % 4) {
      case 0:
        out += "Text:" + n + "\r\nLine=x = x + 1;\r\nLine=y = y * 2;\r\nEndText;\r\n";
        break;
      case 1:
        out += "If:" + n + "\r\nLabel=x > 0\r\nLabel=&& y > 0\r\nDummy;\r\nThen;\r\nText;\r\nLine=z++;\r\nEndText;\r\n"
               "Else;\r\nDummy;\r\nEndIf;\r\n";
        break;
      case 2:
        out += "While:" + n + "\r\nLabel=i < n\r\nDummy;\r\nWhileBody;\r\nText;\r\nLine=i++;\r\nEndText;\r\nEndWhile;\r\n";
        break;
      default:
        out += "CSwitch:" + n + "\r\nText;\r\nLine=k\r\nEndText;\r\nCSwitchBody;\r\nCCaseBranch;\r\nText;\r\n"
               "Line=1\r\nEndText;\r\nCCaseBranchBody;\r\nBreak;\r\nEndCCaseBranch;\r\nEndCSwitch;\r\n";
        break;
    }
  }
  out += "EndLevel;\r\n";
  return out;
}

}  // namespace zent
