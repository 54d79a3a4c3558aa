// The access kit seen from tests: a log of the calls made to it, a failure armed for any chosen call, and why the last PVInit refused a file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zent {

enum class PvCall { Init, End, FindObjByName, GetObjSrc, SelectObj, ObjRef };

// The call's name as the log writes it ("PVInit", ...).
const char* pv_call_name(PvCall call);

// Every call since the last pv_kit_reset_log (nothing is logged before the first), in order: its name and what it answered (a code,
// or for the chain calls 1 for a chain and 0 for null).
struct PvLoggedCall {
  PvCall call;
  int result;
};
const std::vector<PvLoggedCall>& pv_kit_log();
void pv_kit_reset_log();
std::size_t pv_kit_count(PvCall call);

// The nth next call (1 = the very next) of `call` does nothing and answers its failure
// (PV_ERR_NOT_FOUND for the coded calls, null for the chain calls; PVInit PV_ERR_OPEN,
// PVEnd PV_ERR_NOT_OPEN with the project left open). 0 disarms it.
void pv_kit_fail_at(PvCall call, std::size_t nth);
void pv_kit_clear_failures();

// Why the last PVInit failed ("line 4: identity 7 is defined twice"); empty after a success.
const std::string& pv_kit_last_error();

// Whether a project is open now.
bool pv_kit_is_open();

}  // namespace zent
