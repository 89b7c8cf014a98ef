// Picture lines printed one at a time (0x8E): repeat count, offset, dots.
#include "registermodel.h"

namespace regnemu {

namespace {

enum { LineHeader = 6, BadCommand = 0x01 };

Reply printGraphicLine(RegisterModel &m, const Bytes &c)
{
    if (c.size() < LineHeader)
        return Reply::error(BadCommand);
    RegisterModel::State::PictureLine line;
    line.repeat = c[2] << 8 | c[3];
    line.offset = c[4] << 8 | c[5];
    line.dots.assign(c.begin() + LineHeader, c.end());
    m.state().pictureLines.push_back(line);
    return Reply::ok();
}

}  // namespace

void addGraphicLineCommands(RegisterModel &model)
{
    model.on(Cmd::PrintGraphicLine, printGraphicLine);
}

}  // namespace regnemu
