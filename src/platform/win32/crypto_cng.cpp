// The crypto seam over CNG (bcrypt.dll, present on every Windows since Vista),
// so the .exe needs no library beside it. RC4 comes from the older CryptoAPI
// (advapi32.dll, equally part of the system): Wine's CNG has no RC4, and one
// path that runs the same on Windows and under Wine is the one we can test.
#include "platform/crypto.h"

#include <windows.h>

#include <bcrypt.h>
#include <wincrypt.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kAesBlock = 16;
constexpr std::size_t kMinRc4Key = 5;   // the enhanced provider's RC4: 40 to 128 bits
constexpr std::size_t kMaxRc4Key = 16;

bool Succeeded(NTSTATUS status) { return status >= 0; }

class Algorithm {
 public:
  explicit Algorithm(LPCWSTR name) {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&handle_, name, nullptr, 0))) handle_ = nullptr;
  }
  ~Algorithm() {
    if (handle_) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  Algorithm(const Algorithm&) = delete;
  Algorithm& operator=(const Algorithm&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class HashObject {
 public:
  explicit HashObject(BCRYPT_ALG_HANDLE algorithm) {
    if (!Succeeded(BCryptCreateHash(algorithm, &handle_, nullptr, 0, nullptr, 0, 0))) handle_ = nullptr;
  }
  ~HashObject() {
    if (handle_) BCryptDestroyHash(handle_);
  }
  HashObject(const HashObject&) = delete;
  HashObject& operator=(const HashObject&) = delete;
  BCRYPT_HASH_HANDLE get() const { return handle_; }

 private:
  BCRYPT_HASH_HANDLE handle_ = nullptr;
};

class KeyObject {
 public:
  KeyObject(BCRYPT_ALG_HANDLE algorithm, std::string_view secret) {
    std::vector<UCHAR> bytes(secret.begin(), secret.end());
    if (!Succeeded(BCryptGenerateSymmetricKey(algorithm, &handle_, nullptr, 0, bytes.data(),
                                              static_cast<ULONG>(bytes.size()), 0))) {
      handle_ = nullptr;
    }
    SecureZeroMemory(bytes.data(), bytes.size());
  }
  ~KeyObject() {
    if (handle_) BCryptDestroyKey(handle_);
  }
  KeyObject(const KeyObject&) = delete;
  KeyObject& operator=(const KeyObject&) = delete;
  BCRYPT_KEY_HANDLE get() const { return handle_; }

 private:
  BCRYPT_KEY_HANDLE handle_ = nullptr;
};

LPCWSTR HashAlgorithm(HashKind kind) {
  switch (kind) {
    case HashKind::Md5:
      return BCRYPT_MD5_ALGORITHM;
    case HashKind::Sha256:
      return BCRYPT_SHA256_ALGORITHM;
    case HashKind::Sha384:
      return BCRYPT_SHA384_ALGORITHM;
    case HashKind::Sha512:
      return BCRYPT_SHA512_ALGORITHM;
  }
  return BCRYPT_MD5_ALGORITHM;
}

PUCHAR Bytes(std::string_view data) {
  // CNG's input parameters are declared non-const but are only read.
  return reinterpret_cast<PUCHAR>(const_cast<char*>(data.data()));
}

// One call of BCryptEncrypt or BCryptDecrypt over `data`; `iv` is copied
// because CNG writes the chaining value back into it.
bool RunCipher(BCRYPT_KEY_HANDLE key, std::string_view iv, bool encrypt, std::string_view data,
               std::string& out) {
  out.assign(data.size(), '\0');
  if (data.empty()) return true;
  std::vector<UCHAR> chain(iv.begin(), iv.end());
  ULONG written = 0;
  const ULONG size = static_cast<ULONG>(data.size());
  PUCHAR ivBytes = chain.empty() ? nullptr : chain.data();
  const ULONG ivSize = static_cast<ULONG>(chain.size());
  auto* output = reinterpret_cast<PUCHAR>(out.data());
  const auto run = encrypt ? BCryptEncrypt : BCryptDecrypt;
  const NTSTATUS status = run(key, Bytes(data), size, nullptr, ivBytes, ivSize, output, size, &written, 0);
  if (!Succeeded(status) || written != size) {
    out.clear();
    return false;
  }
  return true;
}

bool RunAes(std::string_view key, std::string_view iv, bool cbc, bool encrypt, std::string_view data,
            std::string& out) {
  out.clear();
  if ((key.size() != 16 && key.size() != 24 && key.size() != 32) || data.size() % kAesBlock != 0 ||
      (cbc && iv.size() != kAesBlock)) {
    return false;
  }
  if (data.empty()) return true;
  Algorithm aes(BCRYPT_AES_ALGORITHM);
  if (!aes.get()) return false;
  const wchar_t* mode = cbc ? BCRYPT_CHAIN_MODE_CBC : BCRYPT_CHAIN_MODE_ECB;
  const ULONG modeBytes = static_cast<ULONG>((wcslen(mode) + 1) * sizeof(wchar_t));
  if (!Succeeded(BCryptSetProperty(aes.get(), BCRYPT_CHAINING_MODE,
                                   reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(mode)), modeBytes, 0))) {
    return false;
  }
  KeyObject handle(aes.get(), key);
  if (!handle.get()) return false;
  return RunCipher(handle.get(), cbc ? iv : std::string_view(), encrypt, data, out);
}

}  // namespace

std::string Hash(HashKind kind, std::string_view data) {
  Algorithm algorithm(HashAlgorithm(kind));
  if (!algorithm.get()) return std::string();
  DWORD size = 0;
  ULONG got = 0;
  if (!Succeeded(BCryptGetProperty(algorithm.get(), BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&size),
                                   sizeof(size), &got, 0))) {
    return std::string();
  }
  HashObject hash(algorithm.get());
  if (!hash.get()) return std::string();
  if (!data.empty() &&
      !Succeeded(BCryptHashData(hash.get(), Bytes(data), static_cast<ULONG>(data.size()), 0))) {
    return std::string();
  }
  std::string digest(size, '\0');
  if (!Succeeded(BCryptFinishHash(hash.get(), reinterpret_cast<PUCHAR>(digest.data()), size, 0))) {
    return std::string();
  }
  return digest;
}

bool Rc4(std::string_view key, std::string_view data, std::string& out) {
  out.clear();
  if (key.size() < kMinRc4Key || key.size() > kMaxRc4Key) return false;
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    return false;
  }
  struct ProviderRelease {
    HCRYPTPROV handle;
    ~ProviderRelease() { CryptReleaseContext(handle, 0); }
  } providerRelease{provider};
  // A plain-text key blob: header, key size, key bytes.
  struct {
    BLOBHEADER header;
    DWORD size;
    BYTE bytes[kMaxRc4Key];
  } blob{};
  blob.header.bType = PLAINTEXTKEYBLOB;
  blob.header.bVersion = CUR_BLOB_VERSION;
  blob.header.aiKeyAlg = CALG_RC4;
  // The provider salts a 40-bit key (the old export size) with zero bytes,
  // and not every implementation honours CRYPT_NO_SALT. RC4's key schedule
  // reads key[i mod length], so the key repeated a whole number of times is
  // the same key: a short key goes in repeated as often as fits.
  const std::size_t copies = kMaxRc4Key / key.size();
  for (std::size_t i = 0; i < copies; ++i) std::copy(key.begin(), key.end(), blob.bytes + i * key.size());
  const std::size_t size = copies * key.size();
  blob.size = static_cast<DWORD>(size);
  HCRYPTKEY handle = 0;
  const BOOL imported = CryptImportKey(provider, reinterpret_cast<const BYTE*>(&blob),
                                       static_cast<DWORD>(sizeof(BLOBHEADER) + sizeof(DWORD) + size), 0,
                                       CRYPT_NO_SALT, &handle);
  SecureZeroMemory(&blob, sizeof(blob));
  if (!imported) return false;
  struct KeyRelease {
    HCRYPTKEY handle;
    ~KeyRelease() { CryptDestroyKey(handle); }
  } keyRelease{handle};
  out.assign(data);
  if (out.empty()) return true;
  DWORD length = static_cast<DWORD>(out.size());
  if (!CryptEncrypt(handle, 0, TRUE, 0, reinterpret_cast<BYTE*>(out.data()), &length, length) ||
      length != out.size()) {
    out.clear();
    return false;
  }
  return true;
}

bool AesCbcDecrypt(std::string_view key, std::string_view iv, std::string_view data, std::string& out) {
  return RunAes(key, iv, true, false, data, out);
}

bool AesEcbEncrypt(std::string_view key, std::string_view data, std::string& out) {
  return RunAes(key, std::string_view(), false, true, data, out);
}

bool AesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view data, std::string& out) {
  return RunAes(key, iv, true, true, data, out);
}

bool RandomBytes(std::size_t count, std::string& out) {
  out.assign(count, '\0');
  if (count == 0) return true;
  if (!Succeeded(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(count),
                                 BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    out.clear();
    return false;
  }
  return true;
}

std::u16string NormalizeCompatible(std::u16string_view text) {
  if (text.empty()) return std::u16string();
  // Looked up in kernel32, which has it on every supported Windows, rather
  // than imported from normaliz.dll: the programs import system DLLs only.
  using Normalize = int(WINAPI*)(NORM_FORM, LPCWSTR, int, LPWSTR, int);
  static const auto normalize = reinterpret_cast<Normalize>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "NormalizeString")));
  if (!normalize) return std::u16string(text);
  const auto* in = reinterpret_cast<LPCWSTR>(text.data());
  const int inSize = static_cast<int>(text.size());
  // The first call estimates; a later one may ask for more as it goes.
  int size = normalize(NormalizationKC, in, inSize, nullptr, 0);
  for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
    std::u16string out(static_cast<std::size_t>(size), u'\0');
    const int length = normalize(NormalizationKC, in, inSize, reinterpret_cast<LPWSTR>(out.data()), size);
    if (length > 0) {
      out.resize(static_cast<std::size_t>(length));
      return out;
    }
    WipeBytes(out);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    size = -length;
  }
  return std::u16string(text);
}

void WipeBytes(std::string& bytes) {
  if (!bytes.empty()) SecureZeroMemory(bytes.data(), bytes.size());
  bytes.clear();
}

void WipeBytes(std::u16string& text) {
  if (!text.empty()) SecureZeroMemory(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

}  // namespace platform
