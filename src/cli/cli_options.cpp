#include "cli/cli_options.h"

#include <string_view>

#include "base/format.h"

namespace {

// "--name=x" gives "x"; anything else gives nothing.
bool InlineValue(std::u16string_view argument, std::u16string_view longName, std::u16string& value) {
  if (argument.size() <= longName.size() || argument.substr(0, longName.size()) != longName ||
      argument[longName.size()] != u'=')
    return false;
  value = std::u16string(argument.substr(longName.size() + 1));
  return true;
}

}  // namespace

std::u16string CliUsage() {
  return u"用法：tolvex-pdf [-m|--merge] [-n|--name 名称] [-o|--output 文件] [--] 输入...\n";
}

std::u16string CliHelp() {
  return CliUsage() +
         u"\n"
         u"把图片（jpg/jpeg/png/bmp/gif/tif/tiff）、Word 文件（doc/docx/rtf/txt）和 PPT 文件（ppt/pptx）转换为 PDF，\n"
         u"也可以把结果和输入的 PDF 按顺序合并为一个 PDF，每个文件一个书签。\n"
         u"输入可以是文件或文件夹（只取文件夹中直接包含的可转换文件），按给出的顺序处理；\n"
         u"同一个参数里的文件按文件名排序，重复的输入只取一次。\n"
         u"\n"
         u"选项：\n"
         u"  -m, --merge          合并为一个 PDF，写在第一个可用输入所在的文件夹\n"
         u"  -n, --name 名称      合并文件的名称（默认“转换结果”，生成“名称_合并.pdf”），与 -m 一起使用\n"
         u"  -o, --output 文件    合并到这个文件（隐含 -m）；文件已存在时不写出\n"
         u"      --               之后的参数都是输入\n"
         u"  -h, --help           显示本帮助\n"
         u"      --version        显示版本\n"
         u"\n"
         u"不合并时，每个输入的 PDF 写在输入旁边，名称已被占用时加编号，例如 a(2).pdf；输入的 PDF 保持不变。\n"
         u"已有的文件从不被覆盖。进度写到标准错误，结果写到标准输出。\n"
         u"\n"
         u"退出状态：0 全部成功；1 有输入失败或被跳过；2 没有生成任何文件；64 用法错误。\n";
}

CliOptions ParseCliOptions(const std::vector<std::u16string>& arguments) {
  CliOptions options;
  auto fail = [&options](std::u16string message) {
    options.action = CliOptions::Action::UsageError;
    options.error = std::move(message);
    return options;
  };
  bool outputGiven = false;
  bool onlyInputs = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& a = arguments[i];
    if (onlyInputs || a.empty() || a[0] != u'-' || a == u"-") {
      options.inputs.push_back(a);
      continue;
    }
    if (a == u"--") {
      onlyInputs = true;
    } else if (a == u"-h" || a == u"--help") {
      options.action = CliOptions::Action::Help;
      return options;
    } else if (a == u"--version") {
      options.action = CliOptions::Action::Version;
      return options;
    } else if (a == u"-m" || a == u"--merge") {
      options.merge = true;
    } else if (a == u"-n" || a == u"--name" || a == u"-o" || a == u"--output" ||
               InlineValue(a, u"--name", options.name) || InlineValue(a, u"--output", options.output)) {
      const bool isName = a[1] == u'n' || a.starts_with(u"--name");
      if (a == u"-n" || a == u"--name" || a == u"-o" || a == u"--output") {
        if (i + 1 >= arguments.size()) return fail(FormatText(u"选项 %s 缺少参数。", a));
        (isName ? options.name : options.output) = arguments[++i];
      }
      if (isName) {
        options.nameGiven = true;
      } else {
        if (options.output.empty()) return fail(u"-o/--output 的文件名不能为空。");
        outputGiven = true;
      }
    } else {
      return fail(FormatText(u"未知选项：%s", a));
    }
  }
  if (outputGiven) options.merge = true;
  if (options.nameGiven && outputGiven) return fail(u"-n/--name 与 -o/--output 不能同时使用。");
  if (options.nameGiven && !options.merge) return fail(u"-n/--name 只在合并时使用，请同时给出 -m/--merge。");
  if (options.inputs.empty()) return fail(u"没有给出输入文件或文件夹。");
  return options;
}
