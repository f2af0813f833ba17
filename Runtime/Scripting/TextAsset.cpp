/*
 * Holds an asset's text and path, filtering text as it is set. SetScriptTextChecked stores the
 * text, runs IsValidUTF8 over it and, on failure, rebuilds it from its plain low bytes.
 * AssignScriptText and Transfer do not go through that check.
 */
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Utilities/UTF8.h"

IMPLEMENT_ENGINE_CLASS(TextAsset, nullptr, nullptr)

TextAsset::~TextAsset() {}

bool IsValidUTF8(const char* text, std::size_t length)
{
  std::size_t i = 0;
  while (i < length)
  {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    std::uint32_t value;
    if (c < 0x80) { ++i; continue; }
    else if ((c & 0xE0) == 0xC0) { extra = 1; value = c & 0x1Fu; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; value = c & 0x0Fu; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; value = c & 0x07u; }
    else return false;
    // i + extra indexes the sequence's last byte: a three-byte lead at index 4 of 6 bytes needs
    // index 6, so it fails before reading past the end.
    if (i + extra >= length)
      return false;
    for (std::size_t k = 1; k <= extra; ++k)
    {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      value = (value << 6) | (next & 0x3Fu);
    }
    static const std::uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), surrogates and
    // values above 0x10FFFF.
    if (value < kMinimum[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

bool TextAsset::SetScriptTextChecked(const EngineString& text, bool keepInvalid)
{
  m_Script = text;
  if (keepInvalid || IsValidUTF8(text.data(), text.size()))
    return true;
  m_Script.clear();
  for (char c : text)
    if (static_cast<unsigned char>(c) < 127)
      m_Script += c;
  // Stripped text also counts as success.
  return true;
}

const EngineString& TextAsset::GetScriptClassName() const
{
  // Never freed, so the reference stays valid during static destruction.
  static const EngineString* empty = new EngineString();
  return *empty;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
  transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
