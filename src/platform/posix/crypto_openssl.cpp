// The crypto seam over OpenSSL's libcrypto. RC4 lives in OpenSSL 3's legacy
// provider, which is a separate module that a machine may lack; its low-level
// function is part of libcrypto itself and needs no provider, so that is the
// one used (it is marked deprecated, hence the suppression).
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rc4.h>
#include <unicode/unorm2.h>

#include <memory>

namespace platform {
namespace {

// Hashes, RC4 and unpadded AES as one-shot calls on strings in memory, with no state kept between
// calls. Both AES entry points share one helper, which picks the cipher by key length and mode.
// The cipher calls return a bool and leave the output empty on failure, while hashing signals
// failure by an empty string.
constexpr std::size_t kAesBlock = 16;
constexpr std::size_t kMinRc4Key = 5;  // the seam's bounds, which Windows sets
constexpr std::size_t kMaxRc4Key = 16;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Fetched once: the implicit fetch behind EVP_sha256() and the like looks the
// algorithm up by name on every digest, which costs as much as hashing a few
// hundred bytes, and the merge hashes thousands of small objects.
const EVP_MD* Fetched(const char* name) {
  return EVP_MD_fetch(nullptr, name, nullptr);  // kept for the process's life
}

const EVP_MD* Digest(HashKind kind) {
  switch (kind) {
    case HashKind::Md5: {
      static const EVP_MD* const md5 = Fetched("MD5");
      return md5;
    }
    case HashKind::Sha256: {
      static const EVP_MD* const sha256 = Fetched("SHA256");
      return sha256;
    }
    case HashKind::Sha384: {
      static const EVP_MD* const sha384 = Fetched("SHA384");
      return sha384;
    }
    case HashKind::Sha512: {
      static const EVP_MD* const sha512 = Fetched("SHA512");
      return sha512;
    }
  }
  return nullptr;
}

// Key sizes are in bytes, so 32 selects AES-256; any other size than these three gives null, which
// RunAes turns into a failure.
const EVP_CIPHER* Aes(std::size_t keySize, bool cbc) {
  switch (keySize) {
    case 16:
      return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24:
      return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32:
      return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default:
      return nullptr;
  }
}

// One pass of AES over whole blocks with padding switched off.
bool RunAes(std::string_view key, std::string_view iv, bool cbc, bool encrypt, std::string_view data,
            std::string& out) {
  // Cleared before the inputs are read, so `out` must not be the string that `key`, `iv` or `data`
  // views.
  out.clear();
  const EVP_CIPHER* cipher = Aes(key.size(), cbc);
  // With padding off only whole blocks can be processed: 32 bytes pass, 20 are refused. OpenSSL
  // takes the IV as a bare pointer, so its length has to be checked here.
  if (!cipher || data.size() % kAesBlock != 0 || (cbc && iv.size() != kAesBlock)) return false;
  if (data.empty()) return true;
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) return false;
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  const auto* ivBytes = cbc ? reinterpret_cast<const unsigned char*>(iv.data()) : nullptr;
  if (EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1) return false;
  // Padding is on by default: encrypting 32 bytes would then produce 48 and overrun `out`, which
  // is sized to the input.
  EVP_CIPHER_CTX_set_padding(context.get(), 0);
  out.resize(data.size());
  int written = 0;
  if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                       reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) != 1) {
    out.clear();
    return false;
  }
  int tail = 0;
  if (EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) != 1 ||
      static_cast<std::size_t>(written + tail) != data.size()) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace

std::string Hash(HashKind kind, std::string_view data) {
  // Room for the largest digest; `size` receives the real length, 16 for MD5 or 32 for SHA-256,
  // and the result is raw bytes, not hex.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &size, Digest(kind), nullptr) != 1) return std::string();
  return std::string(reinterpret_cast<const char*>(digest), size);
}

bool Rc4(std::string_view key, std::string_view data, std::string& out) {
  out.clear();
  if (key.size() < kMinRc4Key || key.size() > kMaxRc4Key) return false;
  RC4_KEY schedule;
  // The schedule is built anew on each call, so the keystream restarts every time; as RC4 only
  // XORs it in, the same call encrypts and decrypts.
  RC4_set_key(&schedule, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
  out.resize(data.size());
  RC4(&schedule, data.size(), reinterpret_cast<const unsigned char*>(data.data()),
      reinterpret_cast<unsigned char*>(out.data()));
  return true;
}

bool AesCbcDecrypt(std::string_view key, std::string_view iv, std::string_view data, std::string& out) {
  // Any padding in the plaintext stays in `out` for the caller to strip.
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
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    out.clear();
    return false;
  }
  return true;
}

std::u16string NormalizeCompatible(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  if (U_FAILURE(status) || text.empty()) return std::u16string(text);
  // NFKC grows a text at most eighteenfold; one retry takes the size asked for.
  std::u16string out(text.size() * 3, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    const int32_t length = unorm2_normalize(nfkc, reinterpret_cast<const UChar*>(text.data()),
                                            static_cast<int32_t>(text.size()), reinterpret_cast<UChar*>(out.data()),
                                            static_cast<int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      WipeBytes(out);
      out.assign(static_cast<std::size_t>(length), u'\0');
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  WipeBytes(out);
  return std::u16string(text);
}

void WipeBytes(std::string& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

void WipeBytes(std::u16string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

}  // namespace platform
