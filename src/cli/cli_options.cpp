/*
 * Turns the argument list into a CliOptions and supplies the usage and help texts. ParseCliOptions
 * walks the arguments once: it settles inputs and plain switches itself, then offers the rest to
 * the image options and to a table of value options, which both read through TakeValue.
 * Combinations are checked after the walk, so the order of options on the command line does not
 * matter to them. The first problem found ends the parsing with a UsageError and its message.
 */
#include "cli/cli_options.h"

#include <string_view>

#include "app/merge_name.h"
#include "base/format.h"
#include "convert/file_types.h"

namespace {

// An option that takes a value: "-n NAME", "--name NAME" or "--name=NAME".
// No: `arguments[i]` is another option; Missing: the value is not there.
enum class ValueMatch { No, Taken, Missing };
// When the value is a separate argument, `i` is left standing on it, so the caller's loop
// increment moves on to what follows. The value is taken whatever it looks like: "-n --merge"
// gives the name "--merge".
ValueMatch TakeValue(const std::vector<std::u16string>& arguments, std::size_t& i, std::u16string_view shortName,
                     std::u16string_view longName, std::u16string& value) {
  const std::u16string& a = arguments[i];
  if (a == shortName || a == longName) {
    if (i + 1 >= arguments.size()) return ValueMatch::Missing;
    value = arguments[++i];
    return ValueMatch::Taken;
  }
  // Requiring '=' right after the name keeps "--sheets=2" from matching "--sheet". Nothing after
  // the '=' still counts as Taken with an empty value, which the callers have to judge. The short
  // name has no such form.
  if (a.size() > longName.size() && std::u16string_view(a).substr(0, longName.size()) == longName &&
      a[longName.size()] == u'=') {
    value = a.substr(longName.size() + 1);
    return ValueMatch::Taken;
  }
  return ValueMatch::No;
}

// The options that take a value, by their names.
struct ValueOption {
  std::u16string_view shortName;
  std::u16string_view longName;
  // Receives the value; its address also tells the caller which option was matched.
  std::u16string* value;
};

// A whole number of seconds from 1 to a day, digits only.
bool ParseSeconds(const std::u16string& text, std::uint32_t& seconds) {
  // The error message in ParseCliOptions spells this limit out as 86400, so the two must change
  // together.
  constexpr std::uint32_t kMostSeconds = 24 * 60 * 60;
  // Five digits give at most 99999, so the sum below cannot overflow. Leading zeros count towards
  // the five: "000060" is refused.
  if (text.empty() || text.size() > 5) return false;
  std::uint32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - u'0');
  }
  if (value == 0 || value > kMostSeconds) return false;
  // Written on success alone, so a refused text leaves the caller's value as it was.
  seconds = value;
  return true;
}

// The image options: "--page-size a4" or "--page-size=a4". No: `arguments[i]`
// is none of them; otherwise `error` is empty when the value was taken.
bool TakeImageOption(const std::vector<std::u16string>& arguments, std::size_t& i, ImageOptions& options,
                     std::u16string& error) {
  // Bound before TakeValue can move `i`, so it still refers to the option and not to its value.
  const std::u16string& a = arguments[i];
  std::u16string value;
  // Returns true once the name matches, even if the value is missing or invalid. That stops the ||
  // chain below, and `error` alone tells the caller whether the value was accepted.
  auto take = [&](std::u16string_view name, auto parse) {
    const ValueMatch match = TakeValue(arguments, i, name, name, value);
    if (match == ValueMatch::No) return false;
    if (match == ValueMatch::Missing) {
      error = FormatText(u"选项 %s 缺少参数。", a);
    } else if (!parse(value)) {
      error = FormatText(u"选项 %s 的值无效：%s", std::u16string(name), value);
    }
    return true;
  };
  return take(u"--page-size", [&](const std::u16string& v) { return ParseChoice(v, options.pageSize); }) ||
         take(u"--orientation", [&](const std::u16string& v) { return ParseChoice(v, options.orientation); }) ||
         take(u"--fit", [&](const std::u16string& v) { return ParseChoice(v, options.fit); }) ||
         take(u"--margin", [&](const std::u16string& v) { return ParseMarginMm(v, options.marginMm); }) ||
         take(u"--size", [&](const std::u16string& v) { return ParseChoice(v, options.size); });
}

}  // namespace

std::u16string CliUsage() {
  return u"用法：tolvex-pdf [-m|--merge] [-n|--name 名称] [-o|--output 文件] [-v|--verbose] [--office-timeout 秒数]\n"
         u"                  [--password-file 文件 | --password-stdin] [--encrypt-password-file 文件]\n"
         u"                  [--sheet 1|2|4] [--no-cut-lines] [--no-shared-objects]\n"
         u"                  [图片选项] [--] 输入...\n";
}

std::u16string CliHelp() {
  // The lists of file types come from kFileGroupNames, while the limits and defaults further down
  // are typed out and must be updated by hand.
  return CliUsage() + u"\n" + u"把图片（" + kFileGroupNames<FileGroup::Image>.text + u"）、Word 文件（" +
         kFileGroupNames<FileGroup::Word>.text + u"）、Excel 文件（" +
         kFileGroupNames<FileGroup::Excel>.text + u"）、PPT 文件（" + kFileGroupNames<FileGroup::PowerPoint>.text +
         u"）和 OFD 文件（" + kFileGroupNames<FileGroup::Ofd>.text + u"）转换为 PDF，\n"
         u"也可以把结果和输入的 PDF 按顺序合并为一个 PDF，每个文件一个书签。\n"
         u"输入可以是文件或文件夹（只取文件夹中直接包含的可转换文件），按给出的顺序处理；\n"
         u"同一个参数里的文件按文件名排序，重复的输入只取一次。\n"
         u"\n"
         u"选项：\n"
         u"  -m, --merge          合并为一个 PDF，写在第一个可用输入所在的文件夹\n"
         u"  -n, --name 名称      合并文件的名称（默认“转换结果”，生成“名称_合并.pdf”），与 -m 一起使用\n"
         u"  -o, --output 文件    合并到这个文件（隐含 -m）；文件已存在时不写出\n"
         u"  -v, --verbose        把合并的诊断信息写到标准错误\n"
         u"      --password-file 文件\n"
         u"                       需要打开密码的 PDF 依次试用文件中的密码（每行一个，UTF-8）\n"
         u"      --password-stdin 同上，密码从标准输入读取\n"
         u"      --encrypt-password-file 文件\n"
         u"                       用文件第一行的密码加密输出（AES-256）\n"
         u"      --office-timeout 秒数  每个 Word/Excel/PPT 文件转换的时间上限（默认 180 秒）\n"
         u"      --sheet 1|2|4    合并文件每张A4纸放几页：1 每页一份（默认），2 每张A4两份，4 每张A4四份\n"
         u"      --no-cut-lines   每张A4多份时不画裁剪线\n"
         u"      --no-shared-objects\n"
         u"                       合并时各文件中相同的图片、字体等也各写一份（默认只写一份）\n"
         u"      --               之后的参数都是输入\n"
         u"\n"
         u"图片选项（默认：页面为图片本身的尺寸，图片数据无损）：\n"
         u"      --page-size original|a4|a3|letter    页面尺寸\n"
         u"      --orientation auto|portrait|landscape  页面方向（自动按图片形状），用于固定页面尺寸\n"
         u"      --fit contain|cover                  适应页面（完整显示）或铺满页面（裁去超出部分）\n"
         u"      --margin 0|5|10|20                   页边距（毫米）\n"
         u"      --size original|standard|small       原图、标准（200 dpi，JPEG 质量 85）或小（150 dpi，质量 70）\n"
         u"  -h, --help           显示本帮助\n"
         u"      --version        显示版本\n"
         u"\n"
         u"不合并时，每个输入的 PDF 写在输入旁边，名称已被占用时加编号，例如 a(2).pdf；输入的 PDF 保持不变。\n"
         u"已有的文件从不被覆盖。进度写到标准错误，结果写到标准输出。\n"
         u"密码不能写在参数里（参数会显示在进程列表中）：没有给出密码文件时，在终端上询问，输入不回显。\n"
         u"\n"
         u"退出状态：0 全部成功；1 有输入失败或被跳过；2 没有生成任何文件；64 用法错误；130 已按 Ctrl+C 取消。\n";
}

CliOptions ParseCliOptions(const std::vector<std::u16string>& arguments) {
  CliOptions options;
  // Returns a copy of the options as filled so far, marked as an error, so that `return fail(...)`
  // ends the parsing.
  auto fail = [&options](std::u16string message) {
    options.action = CliOptions::Action::UsageError;
    options.error = std::move(message);
    return options;
  };
  bool outputGiven = false;
  bool sheetGiven = false;
  bool onlyInputs = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& a = arguments[i];
    // An empty argument and a lone "-" count as inputs. After "--" everything does, which lets a
    // file named "-a.jpg" be given.
    if (onlyInputs || a.empty() || a[0] != u'-' || a == u"-") {
      options.inputs.push_back(a);
      continue;
    }
    if (a == u"--") {
      onlyInputs = true;
      continue;
    }
    // Help and version return at once: later arguments are not read and the combination checks are
    // not reached, but an error further left has already been reported.
    if (a == u"-h" || a == u"--help") {
      options.action = CliOptions::Action::Help;
      return options;
    }
    if (a == u"--version") {
      options.action = CliOptions::Action::Version;
      return options;
    }
    if (a == u"-m" || a == u"--merge") {
      options.merge = true;
      continue;
    }
    if (a == u"-v" || a == u"--verbose") {
      options.verbose = true;
      continue;
    }
    if (a == u"--no-cut-lines") {
      options.sheets.cutLines = false;
      continue;
    }
    if (a == u"--no-shared-objects") {
      options.shareIdenticalObjects = false;
      continue;
    }
    if (a == u"--password-stdin") {
      options.passwordStdin = true;
      continue;
    }
    // Matches the bare name or its '=' form, so --password-file passes on to the table. This must
    // stay ahead of the unknown-option message, which repeats the argument.
    if (a == u"--password" || a.rfind(u"--password=", 0) == 0) {
      // Not even named back: what follows may be the password itself.
      return fail(u"密码不能写在参数里（会显示在进程列表中），请使用 --password-file 或 --password-stdin。");
    }
    std::u16string optionError;
    if (TakeImageOption(arguments, i, options.imageOptions, optionError)) {
      if (!optionError.empty()) return fail(optionError);
      continue;
    }
    std::u16string seconds;
    std::u16string sheet;
    // Rebuilt for each argument because it points at the two locals above. A repeated option
    // overwrites its earlier value, so the last one counts.
    const ValueOption valueOptions[] = {
        {u"--sheet", u"--sheet", &sheet},
        {u"-n", u"--name", &options.name},
        {u"-o", u"--output", &options.output},
        {u"--password-file", u"--password-file", &options.passwordFile},
        {u"--encrypt-password-file", u"--encrypt-password-file", &options.encryptPasswordFile},
        {u"--office-timeout", u"--office-timeout", &seconds},
    };
    const ValueOption* taken = nullptr;
    for (const ValueOption& option : valueOptions) {
      ValueMatch match = TakeValue(arguments, i, option.shortName, option.longName, *option.value);
      if (match == ValueMatch::Missing) return fail(FormatText(u"选项 %s 缺少参数。", a));
      if (match == ValueMatch::Taken) {
        taken = &option;
        break;
      }
    }
    if (taken == nullptr) return fail(FormatText(u"未知选项：%s", a));
    if (taken->value == &options.name) {
      options.nameGiven = true;
    } else if (taken->value == &options.output) {
      if (options.output.empty()) return fail(u"-o/--output 的文件名不能为空。");
      outputGiven = true;
    } else if (taken->value == &seconds) {
      if (!ParseSeconds(seconds, options.officeTimeoutSeconds))
        return fail(FormatText(u"--office-timeout 需要 1 到 86400 之间的整数秒数：%s", seconds));
    } else if (taken->value == &sheet) {
      // Compared as text, so "02" is refused too.
      if (sheet == u"1") {
        options.sheets.layout = SheetLayout::OnePerPage;
      } else if (sheet == u"2") {
        options.sheets.layout = SheetLayout::TwoPerSheet;
      } else if (sheet == u"4") {
        options.sheets.layout = SheetLayout::FourPerSheet;
      } else {
        return fail(FormatText(u"--sheet 只能是 1、2 或 4：%s", sheet));
      }
      // A flag of its own is needed because "--sheet 1" asks for the default layout, which could
      // not show that the option was given.
      sheetGiven = true;
    } else if (taken->value->empty()) {
      // Cuts "--password-file=" to "--password-file"; without an '=' the whole argument is kept.
      // An empty name has to be refused here, since the check after the loop takes an empty
      // passwordFile as not given.
      return fail(FormatText(u"选项 %s 的文件名不能为空。", a.substr(0, a.find(u'='))));
    }
  }
  // Must precede the checks that require merging: "-o x.pdf --sheet 2" is accepted without -m.
  if (outputGiven) options.merge = true;
  if (options.passwordStdin && !options.passwordFile.empty())
    return fail(u"--password-file 与 --password-stdin 不能同时使用。");
  // With -o given, merge is already true, so the next check would let -n through.
  if (options.nameGiven && outputGiven) return fail(u"-n/--name 与 -o/--output 不能同时使用。");
  if (options.nameGiven && !options.merge) return fail(u"-n/--name 只在合并时使用，请同时给出 -m/--merge。");
  if (sheetGiven && !options.merge) return fail(u"--sheet 只在合并时使用，请同时给出 -m/--merge。");
  // An empty "--name=" was not refused in the loop and is judged here.
  if (options.nameGiven) {
    const MergeNameCheck check = CheckMergeName(options.name);
    if (check != MergeNameCheck::Ok) return fail(std::u16string(MergeNameProblemText(check)));
  }
  if (options.inputs.empty()) return fail(u"没有给出输入文件或文件夹。");
  return options;
}
