// A scripted automation server for the converter tests: objects made from
// templates whose members succeed, fail, return an object or a plain value,
// or are missing; every creation, invocation and release goes into one log.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/automation.h"

namespace fake {

// The scripted answer of one member. It applies to every call of that member, whatever the kind of
// access or the arguments, and does not change from call to call.
struct Member {
  enum class Outcome { Ok, Fail, Object, Number };
  Outcome outcome = Outcome::Ok;
  std::string objectTemplate;  // for Object: the template of the returned object
  int number = 1;              // for Number: the value returned
};

inline Member Ok() { return {}; }
inline Member Fail() { return {Member::Outcome::Fail, {}}; }
// Only the template's name is stored. It is looked up when the member is called, so templates can
// be scripted in any order.
inline Member Returns(std::string objectTemplate) { return {Member::Outcome::Object, std::move(objectTemplate)}; }
inline Member ReturnsNumber(int number = 1) { return {Member::Outcome::Number, {}, number}; }

using Template = std::map<std::string, Member>;  // members by name; absent = unknown

class Server;

// Logs each call made on it and answers from its own members. The server owns it, and Release only
// counts, so the object outlives its last reference.
class Object final : public platform::AutomationObject {
 public:
  // Takes a copy of the members, so changing a template later affects only objects made after
  // that.
  Object(Server& server, std::string name, const Template& members)
      : server_(server), name_(std::move(name)), members_(members) {}
  bool Invoke(std::u16string_view member, platform::InvokeKind kind,
              std::span<platform::AutomationValue* const> args, platform::AutomationValue* result) override;
  bool InvokeWithNames(std::u16string_view member, std::span<platform::AutomationValue* const> args,
                       std::span<const platform::NamedArgument> named, platform::AutomationValue* result) override;
  void Release() override;
  bool JoinedRunningInstance() const override;

  const std::string& name() const { return name_; }
  // Must end at exactly 1; Server::Unbalanced reports every other value.
  int releases = 0;

 private:
  // Both public ways to invoke end here, so they share one log format and one set of outcomes.
  bool Call(std::u16string_view member, platform::InvokeKind kind, std::span<platform::AutomationValue* const> args,
            std::span<const platform::NamedArgument> named, platform::AutomationValue* result);

  Server& server_;
  std::string name_;
  Template members_;
};

// Stands in for the system's automation while it lives. Tests set the fields before converting and
// read `log` and `objects` afterwards.
class Server {
 public:
  // How the creator answers for a programmatic name without a template.
  platform::CreateStatus unknownStatus = platform::CreateStatus::NotRegistered;
  bool createGivesNull = false;  // reports Created but hands out no object
  bool joinsRunningInstance = false;  // the application is one the user already had
  bool refusesNamedArguments = false;  // an older suite: no argument may be given by name
  // Keyed by program name, as in "Word.Application", and equally by the names that Returns()
  // refers to, as in "Documents".
  std::map<std::string, Template> templates;
  std::vector<std::string> log;
  // Keeps every object until the server goes, released or not. A call after release therefore
  // still lands on a live object and can be logged, and growing the vector does not move the
  // objects that references point to.
  std::vector<std::unique_ptr<Object>> objects;

  // The creator is one global hook that captures this server, so a test should have only one
  // server alive at a time.
  Server() {
    platform::SetAutomationCreatorForTesting(
        [this](std::u16string_view progId, platform::AutomationRef& out) { return Create(progId, out); });
  }
  // Takes the hook away again, as it would otherwise keep a dangling pointer to this server.
  ~Server() { platform::SetAutomationCreatorForTesting({}); }
  // A copy would not be the server that the hook and the objects refer to, so copying is ruled
  // out.
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Numbers objects per template from 1, so the second Document is "Document#2" whatever else was
  // made. A name without a template gets an empty one, and each member called on that object is
  // then missing.
  Object* Instantiate(const std::string& templateName) {
    int serial = ++serials_[templateName];
    objects.push_back(std::make_unique<Object>(*this, templateName + "#" + std::to_string(serial),
                                               templates[templateName]));
    return objects.back().get();
  }

  // Objects not released exactly once, by name.
  std::vector<std::string> Unbalanced() const {
    std::vector<std::string> names;
    for (const auto& o : objects) {
      // An object never given back is listed as, for example, "Document#1 released 0x", one given
      // back twice as "released 2x".
      if (o->releases != 1) names.push_back(o->name() + " released " + std::to_string(o->releases) + "x");
    }
    return names;
  }

 private:
  platform::CreateStatus Create(std::u16string_view progId, platform::AutomationRef& out) {
    std::string name = Utf16ToUtf8(progId);
    // Logged before anything is decided, so failed attempts appear in the log too.
    log.push_back("create " + name);
    if (!templates.count(name)) return unknownStatus;
    if (createGivesNull) return platform::CreateStatus::Created;
    out = platform::AutomationRef(Instantiate(name));
    return platform::CreateStatus::Created;
  }

  std::map<std::string, int> serials_;
};

// Text is put in quotes so that '1' and the number 1 look different in the log. Quotes inside the
// text are not escaped.
inline std::string Render(const platform::AutomationValue& v) {
  using K = platform::AutomationValue::Kind;
  switch (v.kind()) {
    case K::Text: {
      std::string quoted(1, '\'');
      quoted.append(Utf16ToUtf8(v.text()));
      quoted.push_back('\'');
      return quoted;
    }
    case K::Int32: return std::to_string(v.number());
    case K::Bool: return v.flag() ? "true" : "false";
    case K::Object: return "object";
    // Leaves the switch for the common return below, which also gives the function a value after
    // its last case.
    case K::Empty: break;
  }
  return "empty";
}

inline bool Object::InvokeWithNames(std::u16string_view member, std::span<platform::AutomationValue* const> args,
                                    std::span<const platform::NamedArgument> named,
                                    platform::AutomationValue* result) {
  // A call without names passes even when names are refused. The call is treated as MethodOrGet,
  // so it is logged as "call".
  if (named.empty() || !server_.refusesNamedArguments) return Call(member, platform::InvokeKind::MethodOrGet, args, named, result);
  // Reports the first name only and returns before the member is looked up, so a refusal looks the
  // same whether or not the member exists.
  server_.log.push_back(name_ + " call " + Utf16ToUtf8(member) + " with " + Utf16ToUtf8(named[0].name) +
                        ":= -> unknown name");
  return false;
}

inline bool Object::Invoke(std::u16string_view member, platform::InvokeKind kind,
                           std::span<platform::AutomationValue* const> args, platform::AutomationValue* result) {
  return Call(member, kind, args, {}, result);
}

// "Name call Member(arg, ..., name:=arg, ...) -> outcome" into the log.
inline bool Object::Call(std::u16string_view member, platform::InvokeKind kind,
                         std::span<platform::AutomationValue* const> args,
                         std::span<const platform::NamedArgument> named, platform::AutomationValue* result) {
  std::string line = name_;
  switch (kind) {
    case platform::InvokeKind::PropertyGet: line += " get "; break;
    case platform::InvokeKind::PropertyPut: line += " put "; break;
    case platform::InvokeKind::MethodOrGet: line += " call "; break;
  }
  line += Utf16ToUtf8(member) + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) line += ", ";
    line += Render(*args[i]);
  }
  for (const platform::NamedArgument& argument : named) {
    line += ", " + Utf16ToUtf8(argument.name) + ":=" + Render(*argument.value);
  }
  line += ")";
  // The call is only marked, and still answered as scripted, so the run goes on and the test finds
  // the mark in the log.
  if (releases != 0) line += " AFTER RELEASE";
  // A caller must pass a fresh, empty result; one that still holds an earlier value is marked
  // here.
  if (result && result->kind() != platform::AutomationValue::Kind::Empty) line += " RESULT NOT EMPTY";

  auto found = members_.find(Utf16ToUtf8(member));
  bool ok = true;
  // A missing member and a failing one both return false; only the log tells them apart.
  if (found == members_.end()) {
    line += " -> missing";
    ok = false;
  } else {
    switch (found->second.outcome) {
      case Member::Outcome::Ok: line += " -> ok"; break;
      case Member::Outcome::Fail: line += " -> fail"; ok = false; break;
      case Member::Outcome::Number:
        line += " -> " + std::to_string(found->second.number);
        if (result) *result = platform::AutomationValue::FromInt32(found->second.number);
        break;
      case Member::Outcome::Object: {
        // The object is made even if the caller passed no result, so its serial number is used up
        // and its name appears in the log.
        Object* o = server_.Instantiate(found->second.objectTemplate);
        line += " -> " + o->name();
        if (result) {
          *result = platform::AutomationValue::FromObject(platform::AutomationRef(o));
        } else {
          o->releases = 1;  // nobody could take it: count it as given back
        }
        break;
      }
    }
  }
  // Written once the outcome is known, as one line per call, so a new object's name is logged
  // before any call on it.
  server_.log.push_back(line);
  return ok;
}

// The answer is the same for every object of the server, as it depends on a single switch.
inline bool Object::JoinedRunningInstance() const { return server_.joinsRunningInstance; }

inline void Object::Release() {
  ++releases;
  server_.log.push_back("release " + name_);
}

// A Word, an Excel and a PowerPoint whose every member the converters use succeeds,
// each holding no document before ours.
inline void ScriptWorkingOffice(Server& server) {
  // Assigns whole templates, so changes made to these entries beforehand are lost; scripts that
  // break something have to run after it.
  server.templates["Word.Application"] = {
      {"Visible", Ok()}, {"DisplayAlerts", Ok()}, {"Documents", Returns("Documents")}, {"Quit", Ok()}};
  // Count stays 0 even after Open, because the fake does not track documents. A test that wants an
  // earlier document scripts another number.
  server.templates["Documents"] = {{"Count", ReturnsNumber(0)}, {"Open", Returns("Document")}};
  server.templates["Document"] = {
      {"ExportAsFixedFormat", Ok()}, {"SaveAs2", Ok()}, {"SaveAs", Ok()}, {"Close", Ok()}};
  server.templates["Excel.Application"] = {{"Visible", Ok()},          {"DisplayAlerts", Ok()},
                                           {"AskToUpdateLinks", Ok()}, {"EnableEvents", Ok()},
                                           {"AutomationSecurity", Ok()}, {"Workbooks", Returns("Workbooks")},
                                           {"Quit", Ok()}};
  server.templates["Workbooks"] = {{"Count", ReturnsNumber(0)}, {"Open", Returns("Workbook")}};
  server.templates["Workbook"] = {{"ExportAsFixedFormat", Ok()}, {"Close", Ok()}};
  // No Visible or DisplayAlerts here, in contrast to the other two: the PowerPoint converter is
  // expected to put no property.
  server.templates["PowerPoint.Application"] = {{"Presentations", Returns("Presentations")}, {"Quit", Ok()}};
  server.templates["Presentations"] = {{"Count", ReturnsNumber(0)}, {"Open", Returns("Presentation")}};
  server.templates["Presentation"] = {{"SaveAs", Ok()}, {"ExportAsFixedFormat", Ok()}, {"Close", Ok()}};
}

}  // namespace fake
