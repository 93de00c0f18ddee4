// The paper on which the printer prints one side only: envelopes, by size
// or by media type.
#pragma once

#include <string>

// True for an envelope size, by its settings-file item ("EnvDL").
bool IsEnvelopeSize(const std::string& strItem);

// True for an envelope media type, by its settings-file item ("EnvThin").
bool IsEnvelopeMediaType(const std::string& strItem);
