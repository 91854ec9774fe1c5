#pragma once
// Work vectors and matrices addressed by an arbitrary index range (nl..nh), as the 1-based numeric
// routines use them. Allocation never throws and never ends the process: it answers nullopt and names
// its failure. Indexing is checked in debug builds.
#include <cassert>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace IndexedArrays {

template <typename T>
class Vector
{
public:
    // A vector for nl..nh (nh = nl - 1 is an empty but valid vector). One block of nh - nl + 2 elements:
    // index i is element i - nl + 1, so one spare element lies ahead of index nl.
    static std::optional<Vector> allocate(int nl, int nh)
    {
        const long long count = static_cast<long long>(nh) - nl + 2;
        if (count < 1 || count > std::numeric_limits<int>::max())
            return std::nullopt;
        std::unique_ptr<T[]> block(new (std::nothrow) T[size_t(count)]);
        if (!block)
            return std::nullopt;
        return Vector(nl, nh, std::move(block));
    }

    T& operator[](int i)
    {
        assert(i >= m_nl && i <= m_nh);
        return m_block[size_t(i - m_nl + 1)];
    }
    const T& operator[](int i) const
    {
        assert(i >= m_nl && i <= m_nh);
        return m_block[size_t(i - m_nl + 1)];
    }
    int low() const { return m_nl; }
    int high() const { return m_nh; }
    const T* block() const { return m_block.get(); }

private:
    Vector(int nl, int nh, std::unique_ptr<T[]> block) : m_nl(nl), m_nh(nh), m_block(std::move(block)) {}
    int m_nl;
    int m_nh;
    std::unique_ptr<T[]> m_block;
};

// A matrix for rows nrl..nrh and columns ncl..nch, all elements in one block row after row (one spare
// ahead of the first), so (r, c) and (r + 1, c) lie one row length apart.
template <typename T>
class Matrix
{
public:
    static std::optional<Matrix> allocate(int nrl, int nrh, int ncl, int nch)
    {
        const long long rows = static_cast<long long>(nrh) - nrl + 1;
        const long long columns = static_cast<long long>(nch) - ncl + 1;
        if (rows < 0 || columns < 0 || rows * columns + 1 > std::numeric_limits<int>::max())
            return std::nullopt;
        std::unique_ptr<T[]> block(new (std::nothrow) T[size_t(rows * columns + 1)]);
        if (!block)
            return std::nullopt;
        return Matrix(nrl, nrh, ncl, nch, std::move(block));
    }

    T& operator()(int r, int c)
    {
        assert(r >= m_nrl && r <= m_nrh && c >= m_ncl && c <= m_nch);
        return m_block[1 + size_t(r - m_nrl) * size_t(m_nch - m_ncl + 1) + size_t(c - m_ncl)];
    }
    const T* block() const { return m_block.get(); }

private:
    Matrix(int nrl, int nrh, int ncl, int nch, std::unique_ptr<T[]> block)
        : m_nrl(nrl), m_nrh(nrh), m_ncl(ncl), m_nch(nch), m_block(std::move(block))
    {
    }
    int m_nrl, m_nrh, m_ncl, m_nch;
    std::unique_ptr<T[]> m_block;
};

using FloatVector = Vector<float>;
using IntVector = Vector<int>;
using DoubleVector = Vector<double>;
using FloatMatrix = Matrix<float>;

// The texts that name each allocation failure.
inline constexpr const char* FloatVectorFailure = "allocation failure in vector()";
inline constexpr const char* IntVectorFailure = "allocation failure in ivector()";
inline constexpr const char* DoubleVectorFailure = "allocation failure in dvector()";
inline constexpr const char* MatrixRowsFailure = "allocation failure 1 in matrix()";
inline constexpr const char* MatrixElementsFailure = "allocation failure 2 in matrix()";

} // namespace IndexedArrays
