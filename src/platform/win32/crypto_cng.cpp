// The crypto seam over CNG (bcrypt.dll, present on every Windows since Vista),
// so the .exe needs no library beside it. Algorithm handles are opened per
// call: the reader asks for a handful of digests and one cipher per string or
// stream, far too few for the opening to matter.
#include "platform/crypto.h"

#include <windows.h>

#include <bcrypt.h>

#include <vector>

namespace platform {
namespace {

constexpr std::size_t kAesBlock = 16;
constexpr std::size_t kMaxRc4Key = 64;  // CNG's RC4 takes keys of 8 to 512 bits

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
  const NTSTATUS status = encrypt
                              ? BCryptEncrypt(key, Bytes(data), size, nullptr, ivBytes, ivSize, output, size, &written, 0)
                              : BCryptDecrypt(key, Bytes(data), size, nullptr, ivBytes, ivSize, output, size, &written, 0);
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
  if (key.empty() || key.size() > kMaxRc4Key) return false;
  Algorithm rc4(BCRYPT_RC4_ALGORITHM);
  if (!rc4.get()) return false;
  KeyObject handle(rc4.get(), key);
  if (!handle.get()) return false;
  return RunCipher(handle.get(), std::string_view(), true, data, out);
}

bool AesCbcDecrypt(std::string_view key, std::string_view iv, std::string_view data, std::string& out) {
  return RunAes(key, iv, true, false, data, out);
}

bool AesEcbEncrypt(std::string_view key, std::string_view data, std::string& out) {
  return RunAes(key, std::string_view(), false, true, data, out);
}

}  // namespace platform
