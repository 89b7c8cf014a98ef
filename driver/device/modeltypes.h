#pragma once
// What the model table tells a register driver about its model.

namespace Nox {
namespace Regn {

// The register model number.
typedef int Model;

// The link protocol a model is driven with.
typedef int Protocol;
enum ProtocolChoice : Protocol { ProtocolOwn = 0, ProtocolV2 = 1, ProtocolV3 = 2 };

// One fixed choice of a value: the number and its text. A map ends with value -1.
struct ValueMapEntry {
    int value;
    const wchar_t *text;
};

// Where one caption or value lives in the device's settings tables. A list ends
// with id -1.
struct Trfk {
    int id;
    int table;
    int row;
    int field;
    int type;      // the field's encoding
    int reserved;  // always 0
    const ValueMapEntry *map;  // value lists only, else null
};

// A model's lists; static, never freed.
struct Tables {
    const void *captionNames;
    const Trfk *captionList;
    const void *valueNames;
    const Trfk *valueList;
};

}  // namespace Regn
}  // namespace Nox
