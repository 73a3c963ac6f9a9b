#pragma once
// The one way the programs let tests stand in for what needs a person or the
// desktop (a message box, a dialog's event loop, the browser, a started
// program): a process-wide hook the code asks first. Empty, the real thing
// runs; a test installs a function, best with a Scoped setter, which puts the
// previous function back when it ends.
//
//   if (ModalDialogHook()) return ModalDialogHook()(dialog);   // the code
//   kt::Hook<int(QDialog&)>::Scoped answer(ModalDialogHook(), [](QDialog&) { return 1; });
#include <functional>
#include <utility>

namespace kt {

template <typename Signature>
class Hook;

template <typename Result, typename... Args>
class Hook<Result(Args...)> {
 public:
  using Function = std::function<Result(Args...)>;

  // A function is installed.
  explicit operator bool() const { return static_cast<bool>(Installed); }
  // Calls the installed function (check first: an empty hook throws
  // std::bad_function_call).
  Result operator()(Args... args) const { return Installed(std::forward<Args>(args)...); }

  // Installs `function` (empty: none) and returns the one it replaces.
  Function Set(Function function) {
    std::swap(Installed, function);
    return function;
  }
  void Reset() { Installed = nullptr; }

  // Installs a function for its own lifetime.
  class Scoped {
   public:
    Scoped(Hook& hook, Function function) : Target(hook), Previous(hook.Set(std::move(function))) {}
    ~Scoped() { Target.Set(std::move(Previous)); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

   private:
    Hook& Target;
    Function Previous;
  };

 private:
  Function Installed;
};

}  // namespace kt
