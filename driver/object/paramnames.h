#pragma once
// Display names of the captions and values: one fixed number per setting, the
// same for every model. The model tables point at these two lists.

namespace Nox {
namespace Regn {

struct ParamName {
    int id;
    const wchar_t *name;
};

// Rising ids, ended by {-1, nullptr}.
extern const ParamName captionNames[];
extern const ParamName valueNames[];

enum ParamNameKind { CaptionNameKind = 0, ValueNameKind = 1 };

// The name of a caption (kind 0) or value (kind 1); null for an unknown id or kind.
const wchar_t *params_get_name(int id, int kind);

}  // namespace Regn
}  // namespace Nox
