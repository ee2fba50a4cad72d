#pragma once
// Ed25519 signatures of the registry index. Keys and signatures travel as
// base64 texts (raw 32-byte keys, 64-byte signatures); a text is read after
// trimming white space and line breaks at both ends, and must then be base64
// as a whole.

#include <string>
#include <string_view>

namespace corvel::RegistrySignature {

/// Throws RegistryError::invalidKey when the public key text is not a base64
/// 32-byte key (checked first), RegistryError::signatureInvalid when the
/// signature text does not decode or is not a valid signature of `bytes`.
void verify(std::string_view bytes, std::string_view signature, std::string_view publicKey);

/// The base64 signature of `bytes` (deterministic, RFC 8032). Any failure is
/// RegistryError::invalidKey("the private key could not sign.").
std::string sign(std::string_view bytes, std::string_view privateKey);

/// A new random private key (base64 of the 32-byte seed).
std::string generatePrivateKey();

/// The base64 public key of a private key text; throws RegistryError::invalidKey
/// when the text is not a base64 32-byte key.
std::string publicKey(std::string_view privateKey);

} // namespace corvel::RegistrySignature
