/*
 * Holds a growable run of bytes with a timeout that goes along in whole-buffer copies, swaps and
 * joins. Indexing and positional edits check their ranges, while iterators and data pointers reach
 * the storage directly and go stale once it is reallocated.
 */
#pragma once

#include <cstdint>
#include <vector>

// The byte string of every port and protocol layer. Edits outside the
// buffer's range are ignored or clipped, never carried out of bounds.
class CmdBuf
{
public:
    typedef std::vector<unsigned char>::iterator iterator;
    typedef std::vector<unsigned char>::const_iterator const_iterator;

    CmdBuf() = default;
    // Makes count zero bytes, or an empty buffer for a count of zero or less; explicit keeps a
    // plain number from silently becoming a buffer.
    explicit CmdBuf(int count);
    CmdBuf(const unsigned char *bytes, int count);
    explicit CmdBuf(const std::vector<unsigned char> &bytes);
    CmdBuf(const CmdBuf &other) = default;
    CmdBuf &operator=(const CmdBuf &other) = default;
    void swap(CmdBuf &other);

    iterator begin() { return m_bytes.begin(); }
    iterator end() { return m_bytes.end(); }
    const_iterator begin() const { return m_bytes.begin(); }
    const_iterator end() const { return m_bytes.end(); }
    int size() const { return static_cast<int>(m_bytes.size()); }
    bool is_empty() const { return m_bytes.empty(); }
    unsigned char *data();
    const unsigned char *const_data() const;
    // An index outside the bytes is logged and yields a scratch byte.
    unsigned char &operator[](int index);
    const unsigned char &operator[](int index) const;
    int timeout() const { return m_timeout; }
    CmdBuf right(int count) const;
    CmdBuf mid(int pos, int count) const;

    void clear();
    void set_timeout(int timeout) { m_timeout = timeout; }
    void add_timeout(int timeout) { m_timeout += timeout; }
    void push_back(unsigned char byte) { m_bytes.push_back(byte); }
    void append(const unsigned char *bytes, unsigned count);
    CmdBuf &append(const CmdBuf &other);
    CmdBuf &operator+=(const CmdBuf &other) { return append(other); }
    CmdBuf operator+(const CmdBuf &other) const;
    void insert(int pos, const unsigned char *bytes, unsigned count);
    void insert(int pos, unsigned char byte);
    void remove(int pos, int len);
    void resize(int count, unsigned char fill = 0);

private:
    std::vector<unsigned char> m_bytes;
    // Summed when buffers are joined and zeroed by clear; resize and the raw byte edits leave it
    // alone.
    std::int32_t m_timeout = 0;
    // Mutable because the const operator also resets it. Bad indices on one buffer share this
    // byte, so a reference to it should not be kept.
    mutable unsigned char m_scratch = 0;
};
