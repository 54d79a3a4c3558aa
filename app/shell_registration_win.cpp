// Shell registration in the system: keys under HKEY_CLASSES_ROOT (the user's classes where
// the machine's refuse a user without administrator rights) and WIN.INI's [Extensions].
#include "app/shell_registration_win.h"

#include <windows.h>

#include <string>

#include "app/shell_registration.h"
#include "core/model/work_buffers.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"

namespace zent {

namespace {

constexpr const char* kUserClasses = "Software\\Classes\\";

// Creates the key under `root`; true with the key open in *key and whether it is new.
LONG create_key(HKEY root, const std::string& path, HKEY* key, bool* created) {
  DWORD disposition = 0;
  LONG rc = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                            nullptr, key, &disposition);
  *created = rc == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
  return rc;
}

class SystemRegistrationStore : public RegistrationStore {
 public:
  bool key_exists(const std::string& key) override {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
      return false;
    RegCloseKey(h);
    return true;
  }

  bool set_key_value(const std::string& key, const std::string& value) override {
    HKEY root = HKEY_CLASSES_ROOT;
    std::string path = key;
    HKEY h = nullptr;
    bool created = false;
    LONG rc = create_key(root, path, &h, &created);
    if (rc == ERROR_ACCESS_DENIED) {
      // The machine's classes are closed to this user: the user's own classes serve the
      // shell in the same way.
      root = HKEY_CURRENT_USER;
      path = kUserClasses + key;
      rc = create_key(root, path, &h, &created);
    }
    if (rc != ERROR_SUCCESS) return false;
    // The value is a string counted with its terminating NUL.
    rc = RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
    if (rc == ERROR_SUCCESS) return true;
    // Only a key this call made is taken back; one that was there keeps what it held.
    if (created) RegDeleteKeyA(root, path.c_str());
    return false;
  }

  std::string extension_entry(const std::string& key) override {
    char value[MAX_PATH + 16] = "";
    GetProfileStringA(text(IDS_SECTION_EXTENSIONS).c_str(), key.c_str(), "", value,
                      sizeof value);
    return value;
  }

  bool set_extension_entry(const std::string& key, const std::string& value) override {
    return WriteProfileStringA(text(IDS_SECTION_EXTENSIONS).c_str(), key.c_str(),
                               value.c_str()) != FALSE;
  }
};

}  // namespace

int register_file_types(bool force, const std::string& program_path) {
  static SystemRegistrationStore store;
  return register_file_types(store, registration_texts(registration_strings), program_path,
                             settings.default_extension, force);
}

}  // namespace zent
