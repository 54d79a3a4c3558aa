// Keys as a user types them: one key with modifiers held, through the system's input queue
// (SendInput), so that the foreground window gets them with the keyboard state they imply.
// Windows tests only.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

namespace zent {
namespace test {

// Presses the modifiers in order, the key down and up, then releases the modifiers in
// reverse order. Returns at once; the caller waits for the target to handle them.
inline void send_key_chord(std::initializer_list<WORD> modifiers, WORD key) {
  std::vector<INPUT> inputs;
  auto add = [&inputs](WORD vk, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, 0));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(in);
  };
  for (WORD m : modifiers) add(m, false);
  add(key, false);
  add(key, true);
  for (auto it = modifiers.end(); it != modifiers.begin();) add(*--it, true);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace test
}  // namespace zent
