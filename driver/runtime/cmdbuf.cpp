/*
 * Implements a byte buffer with a timeout beside it. Bad indices are logged and diverted to a
 * scratch byte, while edits out of range are dropped silently. Slices take bytes but not the
 * timeout; joining two buffers adds up both.
 */
#include "cmdbuf.h"

#include "noxlog.h"

namespace {

void logBadIndex()
{
    log().write_log(2, L"Ошибка работы с буфером команд");
}

} // namespace

CmdBuf::CmdBuf(int count)
    : m_bytes(count > 0 ? static_cast<size_t>(count) : 0, 0)
{
}

CmdBuf::CmdBuf(const unsigned char *bytes, int count)
{
    if (bytes && count > 0)
        m_bytes.assign(bytes, bytes + count);
}

CmdBuf::CmdBuf(const std::vector<unsigned char> &bytes)
    : m_bytes(bytes)
{
}

void CmdBuf::swap(CmdBuf &other)
{
    m_bytes.swap(other.m_bytes);
    std::swap(m_timeout, other.m_timeout);
}

unsigned char *CmdBuf::data()
{
    return m_bytes.empty() ? nullptr : m_bytes.data();
}

const unsigned char *CmdBuf::const_data() const
{
    return m_bytes.empty() ? nullptr : m_bytes.data();
}

unsigned char &CmdBuf::operator[](int index)
{
    if (index < 0 || index >= size()) {
        logBadIndex();
        // Cleared on each use, so a value written through an earlier bad index is not read back.
        m_scratch = 0;
        return m_scratch;
    }
    return m_bytes[index];
}

const unsigned char &CmdBuf::operator[](int index) const
{
    if (index < 0 || index >= size()) {
        logBadIndex();
        m_scratch = 0;
        return m_scratch;
    }
    return m_bytes[index];
}

CmdBuf CmdBuf::right(int count) const
{
    if (count <= 0)
        return CmdBuf();
    if (count >= size())
        return CmdBuf(m_bytes);
    return CmdBuf(m_bytes.data() + size() - count, count);
}

CmdBuf CmdBuf::mid(int pos, int count) const
{
    if (pos < 0 || count < 0 || pos >= size())
        return CmdBuf();
    // Widened so that the sum cannot overflow int. A request past the end is cut: pos 3, count 10
    // on 5 bytes gives the last 2.
    if (static_cast<long long>(pos) + count > size())
        return right(size() - pos);
    return CmdBuf(m_bytes.data() + pos, count);
}

void CmdBuf::clear()
{
    m_bytes.clear();
    m_timeout = 0;
}

// The source must not lie inside this buffer, since the insertion may move the storage.
void CmdBuf::append(const unsigned char *bytes, unsigned count)
{
    if (bytes && count > 0)
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

CmdBuf &CmdBuf::append(const CmdBuf &other)
{
    // A vector may not insert its own range into itself, so self-append goes through a copy.
    if (&other == this) {
        const CmdBuf copy(other);
        return append(copy);
    }
    m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
    m_timeout += other.m_timeout;
    return *this;
}

CmdBuf CmdBuf::operator+(const CmdBuf &other) const
{
    CmdBuf sum(*this);
    sum.append(other);
    return sum;
}

void CmdBuf::insert(int pos, const unsigned char *bytes, unsigned count)
{
    if (!bytes || count == 0)
        return;
    // An empty buffer takes the bytes whatever pos is.
    if (m_bytes.empty()) {
        m_bytes.assign(bytes, bytes + count);
        return;
    }
    // A pos equal to the size is refused too; adding at the end is left to append.
    if (pos < 0 || pos >= size())
        return;
    m_bytes.insert(m_bytes.begin() + pos, bytes, bytes + count);
}

void CmdBuf::insert(int pos, unsigned char byte)
{
    insert(pos, &byte, 1);
}

void CmdBuf::remove(int pos, int len)
{
    // A range that runs past the end is ignored whole, not clipped: pos 3, len 3 on 5 bytes
    // removes nothing.
    if (pos < 0 || len <= 0 || static_cast<long long>(pos) + len > size())
        return;
    m_bytes.erase(m_bytes.begin() + pos, m_bytes.begin() + pos + len);
}

void CmdBuf::resize(int count, unsigned char fill)
{
    if (count < 0)
        return;
    m_bytes.resize(static_cast<size_t>(count), fill);
}
