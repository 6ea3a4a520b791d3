#include "tests/support/kill_at_call.h"

#include <psapi.h>

#include <cstring>
#include <map>

#include "common/owners.h"
#include "tests/support/program_run.h"

namespace {

constexpr BYTE Breakpoint = 0xCC;
constexpr DWORD TrapFlag = 0x100;

// Where the function lies in the debugged process: the same DLL file is loaded there, so
// the function sits at the same offset from the module's base as in this process.
ULONG_PTR AddressIn(HANDLE process, const CallToKillAt& call) {
  HMODULE dll = GetModuleHandleA(call.dll);
  FARPROC function = dll != nullptr ? GetProcAddress(dll, call.function) : nullptr;
  HMODULE own = nullptr;
  char name[MAX_PATH];
  if (function == nullptr ||
      !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(function), &own) ||
      GetModuleBaseNameA(GetCurrentProcess(), own, name, sizeof name) == 0)
    return 0;
  HMODULE modules[512];
  DWORD needed = 0;
  if (!EnumProcessModules(process, modules, sizeof modules, &needed)) return 0;
  for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 512; ++i) {
    char theirs[MAX_PATH];
    if (GetModuleBaseNameA(process, modules[i], theirs, sizeof theirs) != 0 &&
        lstrcmpiA(theirs, name) == 0)
      return reinterpret_cast<ULONG_PTR>(modules[i]) +
             (reinterpret_cast<ULONG_PTR>(function) - reinterpret_cast<ULONG_PTR>(own));
  }
  return 0;
}

bool WriteByte(HANDLE process, ULONG_PTR address, BYTE value) {
  SIZE_T written = 0;
  return WriteProcessMemory(process, reinterpret_cast<void*>(address), &value, 1, &written) &&
         FlushInstructionCache(process, reinterpret_cast<void*>(address), 1);
}

// An argument of the stopped call, at the function's first instruction.
ULONG_PTR ArgumentValue(HANDLE process, const CONTEXT& context, int index) {
#ifdef _WIN64
  (void)process;
  const DWORD64 registers[] = {context.Rcx, context.Rdx, context.R8, context.R9};
  return index < 4 ? registers[index] : 0;
#else
  // Past the return address on the stack.
  DWORD32 value = 0;
  SIZE_T got = 0;
  if (!ReadProcessMemory(process, reinterpret_cast<void*>(context.Esp + 4 * (index + 1)), &value,
                         sizeof value, &got))
    return 0;
  return value;
#endif
}

// What the call's argument points to: a text, up to its first zero, or with a size argument
// that many bytes.
std::string Argument(HANDLE process, const CONTEXT& context, const CallToKillAt& call) {
  const ULONG_PTR pointer = ArgumentValue(process, context, call.argument);
  if (call.sizeArgument >= 0) {
    ULONG_PTR size = ArgumentValue(process, context, call.sizeArgument);
    std::string bytes(size < 4096 ? size : 4096, '\0');
    SIZE_T read = 0;
    if (pointer == 0 || !ReadProcessMemory(process, reinterpret_cast<void*>(pointer),
                                           bytes.data(), bytes.size(), &read))
      read = 0;
    bytes.resize(read);
    return bytes;
  }
  std::string text;
  char piece = 0;
  SIZE_T read = 0;
  while (pointer != 0 && text.size() < 1024 &&
         ReadProcessMemory(process, reinterpret_cast<void*>(pointer + text.size()), &piece, 1,
                           &read) &&
         piece != '\0')
    text += piece;
  return text;
}

void MoveBack(CONTEXT& context, ULONG_PTR address) {
#ifdef _WIN64
  context.Rip = address;
#else
  context.Eip = DWORD(address);
#endif
}

// What the debugger's thread knows of the process it debugs.
struct Debuggee {
  HANDLE process = nullptr;  // the debug events' own, closed by the system
  ULONG_PTR address = 0;     // where the breakpoint is; 0 until it is placed
  BYTE original = 0;         // the byte it replaced
  DWORD steppingThread = 0;  // the thread stepping over the call's first instruction
  bool terminating = false;
  DWORD terminatedAt = 0;
  bool killed = false;       // ended at the call
};

// Started under the debugger with the token as names, and with what it starts:
// the elevated process it hands its run to comes under the debugger from its first
// instruction, never attached to. processId is then the process's.
bool StartDebugged(DWORD& processId, std::string& commandLine, RunAs as) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const bool limited = as == RunAs::LimitedUser;
  Handle token(limited ? LimitedToken() : nullptr);
  if ((limited && !token.valid()) ||
      !CreateProcessAsUserA(token.get(), nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                            DEBUG_PROCESS, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  processId = process.dwProcessId;
  return true;
}

void Terminate(Debuggee& debuggee) {
  TerminateProcess(debuggee.process, 1);
  debuggee.terminating = true;
}

// While no event comes: a stop asked for ends the process. True when the process, once
// ended, has not reported its end for long, and is to be let go of rather than waited for
// forever (seen once under Wine, with the machine under load).
bool GiveUp(Debuggee& debuggee, bool stop) {
  if (stop && !debuggee.terminating && debuggee.process != nullptr) Terminate(debuggee);
  if (debuggee.terminating && debuggee.terminatedAt == 0) debuggee.terminatedAt = GetTickCount();
  return debuggee.terminatedAt != 0 && GetTickCount() - debuggee.terminatedAt > 15000;
}

// The system's first breakpoint: the program's DLLs are loaded now, the call's is found.
void PlaceBreakpoint(Debuggee& debuggee, const CallToKillAt& call) {
  debuggee.address = AddressIn(debuggee.process, call);
  SIZE_T read = 0;
  if (debuggee.address != 0 &&
      (!ReadProcessMemory(debuggee.process, reinterpret_cast<void*>(debuggee.address),
                          &debuggee.original, 1, &read) ||
       !WriteByte(debuggee.process, debuggee.address, Breakpoint)))
    debuggee.address = 0;
}

// The thread stopped at the call: ended there when its argument matches; otherwise the call
// runs, its first instruction once, stepped, and the breakpoint goes back in place after.
void StoppedAtCall(Debuggee& debuggee, const CallToKillAt& call, DWORD threadId) {
  Handle thread(OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, threadId));
  CONTEXT context = {};
  context.ContextFlags = CONTEXT_FULL;
  GetThreadContext(thread.get(), &context);
  if (call.matches(Argument(debuggee.process, context, call))) {
    Terminate(debuggee);
    debuggee.killed = true;
    return;
  }
  WriteByte(debuggee.process, debuggee.address, debuggee.original);
  MoveBack(context, debuggee.address);
  context.EFlags |= TrapFlag;
  SetThreadContext(thread.get(), &context);
  debuggee.steppingThread = threadId;
}

// How the debugged process goes on after an exception: the program's own are its own.
DWORD OnException(Debuggee& debuggee, const CallToKillAt& call, const DEBUG_EVENT& event) {
  const EXCEPTION_RECORD& exception = event.u.Exception.ExceptionRecord;
  ULONG_PTR at = reinterpret_cast<ULONG_PTR>(exception.ExceptionAddress);
  if (exception.ExceptionCode == EXCEPTION_BREAKPOINT && debuggee.address == 0) {
    PlaceBreakpoint(debuggee, call);
  } else if (exception.ExceptionCode == EXCEPTION_BREAKPOINT && at == debuggee.address) {
    if (!debuggee.terminating) StoppedAtCall(debuggee, call, event.dwThreadId);
  } else if (exception.ExceptionCode == EXCEPTION_SINGLE_STEP &&
             event.dwThreadId == debuggee.steppingThread) {
    WriteByte(debuggee.process, debuggee.address, Breakpoint);
    debuggee.steppingThread = 0;
  } else if (exception.ExceptionCode != EXCEPTION_BREAKPOINT) {
    return DBG_EXCEPTION_NOT_HANDLED;
  }
  return DBG_CONTINUE;
}

}  // namespace

KillAtCall::KillAtCall(const std::string& program, const std::string& arguments,
                       CallToKillAt call, RunAs as)
    : call_(std::move(call)),
      as_(as),
      debugger_(&KillAtCall::Debug, this, "\"" + program + "\" " + arguments) {}

KillAtCall::~KillAtCall() {
  stop_ = true;
  if (debugger_.joinable()) debugger_.join();
}

DWORD KillAtCall::WaitForStart() {
  while (!started_ && !ended_) Sleep(10);
  return processId_;
}

bool KillAtCall::WaitForKill(DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (!ended_ && GetTickCount() - start < timeoutMs) Sleep(20);
  if (!ended_) {
    stop_ = true;
    debugger_.join();
  }
  return killed_;
}

// The debugger's own thread: the system sends the debug events of a process, and of the
// processes it starts, to the thread that started it.
void KillAtCall::Debug(std::string commandLine) {
  DWORD processId = 0;
  if (!StartDebugged(processId, commandLine, as_)) {
    ended_ = true;
    return;
  }
  processId_ = processId;
  started_ = true;
  // The program and the elevated process it hands its run to, by id: the call is watched in
  // each, and the one that makes it is ended.
  std::map<DWORD, Debuggee> debuggees;
  for (;;) {
    DEBUG_EVENT event;
    if (!WaitForDebugEvent(&event, 100)) {
      bool giveUp = false;
      for (auto& [id, debuggee] : debuggees) giveUp = GiveUp(debuggee, stop_) || giveUp;
      if (giveUp) break;
      continue;
    }
    Debuggee& debuggee = debuggees[event.dwProcessId];
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        debuggee.process = event.u.CreateProcessInfo.hProcess;
        if (event.u.CreateProcessInfo.hFile != nullptr)
          CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        status = OnException(debuggee, call_, event);
        if (debuggee.killed) killed_ = true;
        break;
      default:
        break;
    }
    const bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
    if (exited && event.dwProcessId == processId) exitCode_ = int(event.u.ExitProcess.dwExitCode);
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    if (exited) debuggees.erase(event.dwProcessId);
    // The program ends last: after a hand-over it waits for its elevated process.
    if (exited && event.dwProcessId == processId) break;
  }
  // What still runs (what the program started at its end) goes on without the debugger.
  for (const auto& [id, debuggee] : debuggees) DebugActiveProcessStop(id);
  ended_ = true;
}
