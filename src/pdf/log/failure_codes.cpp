/*
 * Maps failure codes to fixed Chinese texts through switches, with one overload of FailureText per
 * enumeration. SkipOfOpenFailure links two of them: an open failure becomes a coarser SourceSkip,
 * whose own text can then be looked up. No switch has a default label, and a value that matches no
 * case falls to the return after the switch.
 */
#include "pdf/log/failure_codes.h"


// The view points at static text, so it stays valid without an owner.
std::u16string_view FailureText(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::None: return u"";
    case OpenFailure::CannotOpen: return u"无法打开文件";
    case OpenFailure::InUse: return kTextFileInUse;
    case OpenFailure::InvalidSize: return u"文件大小无效";
    case OpenFailure::Unreadable: return u"读取失败";
    case OpenFailure::NotPdf: return u"不是PDF文件";
    case OpenFailure::NoStartxref: return u"找不到 startxref";
    case OpenFailure::BrokenXref: return u"xref 解析失败";
    case OpenFailure::Encrypted: return u"加密PDF不支持";
    case OpenFailure::NeedsPassword: return u"需要打开密码";
    case OpenFailure::WrongPassword: return u"密码不正确";
    case OpenFailure::PublicKey: return u"使用证书加密，无法打开";
  }
  return u"";
}

std::u16string_view FailureText(CollectFailure failure) {
  switch (failure) {
    case CollectFailure::NoCatalog: return u"未找到Catalog";
    case CollectFailure::CatalogUnreadable: return u"Catalog解引用失败";
    case CollectFailure::CatalogWithoutPages: return u"Catalog无/Pages";
    case CollectFailure::PageTreeUnreadable: return u"页面树遍历失败";
    case CollectFailure::NoPagesCollected: return u"收集到0页";
    case CollectFailure::ScanFoundNothing: return u"扫描重建未找到任何对象";
    case CollectFailure::ScanFoundNoPages: return u"页面对象扫描后仍为0页";
  }
  return u"";
}

// The password, certificate and not-PDF texts repeat those of the OpenFailure overload; a change
// to one must be made in both to keep them alike.
std::u16string_view FailureText(SourceSkip skip) {
  switch (skip) {
    case SourceSkip::NeedsPassword: return u"需要打开密码";
    case SourceSkip::WrongPassword: return u"密码不正确";
    case SourceSkip::PublicKey: return u"使用证书加密，无法打开";
    case SourceSkip::NotPdf: return u"不是PDF文件";
    case SourceSkip::Damaged: return u"文件已损坏，无法恢复";
    case SourceSkip::InUse: return kTextFileInUse;
    case SourceSkip::Unreadable: return u"无法读取";
  }
  return u"";
}

// Several failures share a skip: BrokenXref becomes Damaged, which reads 文件已损坏，无法恢复 instead of the
// xref text.
SourceSkip SkipOfOpenFailure(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::Encrypted:
    case OpenFailure::NeedsPassword: return SourceSkip::NeedsPassword;
    case OpenFailure::WrongPassword: return SourceSkip::WrongPassword;
    case OpenFailure::PublicKey: return SourceSkip::PublicKey;
    case OpenFailure::NotPdf: return SourceSkip::NotPdf;
    case OpenFailure::InUse: return SourceSkip::InUse;
    case OpenFailure::NoStartxref:
    case OpenFailure::BrokenXref: return SourceSkip::Damaged;
    // None lands here too and comes out as Unreadable, so call this only after an open that
    // failed.
    case OpenFailure::None:
    case OpenFailure::CannotOpen:
    case OpenFailure::InvalidSize:
    case OpenFailure::Unreadable: break;
  }
  return SourceSkip::Unreadable;
}

std::u16string FailureText(MergeStatus status) {
  switch (status) {
    case MergeStatus::Ok: return u"";
    case MergeStatus::NoPages: return u"没有可合并的页面（源文件均无法解析）。";
    case MergeStatus::SourceChanged: return u"源文件在合并期间被改动或无法再读取，未写出。";
    // Both break out to the write-failure text below, which is why Ok needs its own empty return
    // above.
    case MergeStatus::NothingToDo:
    case MergeStatus::WriteFailed: break;
  }
  return u"写出合并结果失败，请检查目标目录是否可写。";
}
