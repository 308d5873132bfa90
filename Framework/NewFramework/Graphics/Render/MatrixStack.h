#pragma once

#include "Math/Matrix.h"

#include <vector>

// A current matrix with a stack of saved copies; pushes and pops pair up within a frame.
class CMatrixStack
{
public:
    virtual ~CMatrixStack() = default;

    void Push() { m_saved.push_back(m_current); }
    // Restores the last saved matrix; an empty stack keeps the current one.
    void Pop()
    {
        if (m_saved.empty())
            return;
        m_current = m_saved.back();
        m_saved.pop_back();
    }
    CMatrix& GetCurrent() { return m_current; }

private:
    std::vector<CMatrix> m_saved;
    CMatrix m_current;
};
