// Every answer parser of the Vaviza-M plug-in over the same answer frame
// body, then the status record built from it as attributes and as HTML.

#include "fuzzqt.h"
#include "vaviza/qkkmvaviza_state.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer = fuzz::bytes(data, size);
    QKkmVaviza_State state;
    int code = 0;
    QString text;
    state.parseSimpleAnswer(answer, code, text);
    state.parseCashInOut(answer, code, text);
    state.parseOperRegAnswer(answer, code, text);
    state.parseMoneyRegAnswer(answer, code, text);
    state.parseGetNotClearedSummaAnswer(answer, code, text);
    state.parseSubTotalAnswer(answer, code, text);
    state.parseOpenSessionFN(answer, code, text);
    state.parseCorrectionCheck(answer, code, text);
    state.parseFN_GetDocIdFromStatusFN(answer, code, text);
    state.parseFN_GetFiskalMarkFromGetDocById(answer, code, text);
    state.parseFullState(answer, code, text);
    if (size >= 2) {
        state.parseFlagsFR(static_cast<quint16>(data[0] | data[1] << 8));
        state.parseModeFR(data[0]);
    }
    state.getStatusAsMap();
    state.getStatusMessageHTML();
    return 0;
}
