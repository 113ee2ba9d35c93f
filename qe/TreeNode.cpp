#include "qe/TreeNode.h"

#include <unordered_map>

namespace qe {

namespace {

// Scripts hold numbers, never addresses: a number outlives its node without pointing anywhere.
std::unordered_map<int, CTreeNode*>& Handles()
{
    static auto* handles = new std::unordered_map<int, CTreeNode*>;
    return *handles;
}

int g_LastHandle = 0;

} // namespace

CTreeNode::CTreeNode(const CTreeNode& other) : zq::misc::CRefCountedObj(other)
{
}

CTreeNode& CTreeNode::operator=(const CTreeNode&)
{
    return *this;
}

CTreeNode::~CTreeNode()
{
    if (m_Handle != 0)
        Handles().erase(m_Handle);
}

bool CTreeNode::IsSelected() const
{
    return false;
}

void CTreeNode::SetSelected(bool)
{
}

int CTreeNode::GetHandle()
{
    if (m_Handle == 0) {
        // Positive and never reused; a program making two billion handles is not expected.
        m_Handle = ++g_LastHandle;
        Handles()[m_Handle] = this;
    }
    return m_Handle;
}

CTreeNode* IntToIntTreeNode(int handle)
{
    const auto found = Handles().find(handle);
    return found == Handles().end() ? nullptr : found->second;
}

} // namespace qe
