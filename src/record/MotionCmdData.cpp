#include "record/MotionCmd.h"
#include "record/RecordSettings.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
    using Data = MotionCmd::Data;

    bool PauseOptionalEnabled()
    {
        return RecordSettings::Current().pauseOptionalEnabled != 0;
    }

    bool IsMove(const Data& d)
    {
        return d.type == MotionCmd::MoveTraverse || d.type == MotionCmd::MoveLine
            || d.type == MotionCmd::MoveArc;
    }

    /// Copies header, payload and spare vector; the list fields are untouched.
    void CopyFields(Data& to, const Data& from)
    {
#define VT_HEAD(type, name, ...) to.name = from.name;
#include "record/MotionCmdFields.def"
        std::memcpy(to.payloadBytes, from.payloadBytes, sizeof(to.payloadBytes));
        std::memcpy(to.spare, from.spare, sizeof(to.spare));
    }

    /// Appends deep copies of `from`'s extra records to `to`'s empty list.
    void CopyList(Data& to, const Data& from)
    {
        Data::data_node_struct** tail = &to.head;
        for (const Data::data_node_struct* n = from.head; n != nullptr; n = n->next)
        {
            // Appending at the remembered tail keeps the copy linear in the
            // list length; DataExAdd frees the record if its node cannot be made.
            Data::data_node_struct* node = to.DataExAdd(tail, new Data(*n->record));
            tail = &node->next;
        }
    }

    /// Per group: main segment plus entry and exit parts of a move.
    void GroupTotals(const Data& d, double totals[3])
    {
        for (int g = 0; g < 3; ++g)
            totals[g] = d.move.length[g] + d.move.entryLength[g] + d.move.exitLength[g];
    }
}

// ---- life cycle -----------------------------------------------------------

MotionCmd::Data::Data()
{
    head = nullptr;
    count = 0;
    Initialize();
}

MotionCmd::Data::Data(const Data& other)
{
    head = nullptr;
    count = 0;
    CopyFields(*this, other);
    // A throwing allocation half-way must not leak the records copied so far:
    // the destructor does not run for a constructor that throws.
    try
    {
        CopyList(*this, other);
    }
    catch (...)
    {
        DataExClear();
        throw;
    }
}

MotionCmd::Data::Data(Data&& other) noexcept
{
    CopyFields(*this, other);
    head = other.head;
    count = other.count;
    other.head = nullptr;
    other.count = 0;
}

MotionCmd::Data& MotionCmd::Data::operator=(const Data& other)
{
    if (this == &other)
        return *this;
    if (other.head == nullptr)
    {
        // Nothing to allocate, so nothing can fail half-way: one copy, not two.
        DataExClear();
        CopyFields(*this, other);
        return *this;
    }
    // Build the copy first, so a failed allocation leaves this record whole.
    Data copy(other);
    *this = std::move(copy);
    return *this;
}

MotionCmd::Data& MotionCmd::Data::operator=(Data&& other) noexcept
{
    if (this == &other)
        return *this;
    DataExClear();
    CopyFields(*this, other);
    head = other.head;
    count = other.count;
    other.head = nullptr;
    other.count = 0;
    return *this;
}

MotionCmd::Data::~Data()
{
    DataExClear();
}

void MotionCmd::Data::Initialize()
{
    type = MotionCmd::Unknown;
    line = -1;
    slot = -1;
    expectSignal = 0;
    std::memset(payloadBytes, 0, sizeof(payloadBytes));
    std::memset(spare, 0, sizeof(spare));
    head = nullptr;
    count = 0;
}

// ---- extra records --------------------------------------------------------

MotionCmd::Data::data_node_struct* MotionCmd::Data::DataExAdd(data_node_struct** tail,
                                                              MotionCmd::Data* d)
{
    // A record in its own list would delete itself with the list.
    if (d == nullptr || d == this)
        return nullptr;
    if (tail == nullptr)
        tail = &head;
    while (*tail != nullptr)
        tail = &(*tail)->next;

    data_node_struct* node;
    try
    {
        node = new data_node_struct { d, nullptr };
    }
    catch (...)
    {
        delete d;   // the list had taken the record over
        throw;
    }
    *tail = node;
    ++count;
    return node;
}

MotionCmd::Data* MotionCmd::Data::DataExAdd()
{
    Data* d = new Data();
    DataExAdd(&head, d);
    return d;
}

MotionCmd::Data* MotionCmd::Data::DataEx(int n) const
{
    if (n < 0)
        return nullptr;
    const data_node_struct* node = head;
    for (int i = 0; node != nullptr && i < n; ++i)
        node = node->next;
    return node != nullptr ? node->record : nullptr;
}

int32_t MotionCmd::Data::DataExCount() const
{
    return count;
}

void MotionCmd::Data::DataExRemoveFirst()
{
    data_node_struct* node = head;
    if (node == nullptr)
        return;
    head = node->next;
    --count;
    delete node->record;
    delete node;
}

void MotionCmd::Data::DataExRemoveLast()
{
    if (head == nullptr)
        return;
    data_node_struct** link = &head;
    while ((*link)->next != nullptr)
        link = &(*link)->next;
    data_node_struct* node = *link;
    *link = nullptr;
    --count;
    delete node->record;
    delete node;
}

void MotionCmd::Data::DataExClear()
{
    data_node_struct* node = head;
    // Detach first, so the record already reads as empty while the old nodes
    // (and, through their destructors, their own lists) are released.
    head = nullptr;
    count = 0;
    while (node != nullptr)
    {
        data_node_struct* next = node->next;
        delete node->record;
        delete node;
        node = next;
    }
}

// ---- planner queries ------------------------------------------------------

bool MotionCmd::Data::IsSpeedZero() const
{
    switch (type)
    {
        case MotionCmd::MoveTraverse:
        case MotionCmd::MoveLine:
        case MotionCmd::MoveArc:
            return move.stopAtEnd != 0;

        case MotionCmd::Pause:
            if ((pause.optional & 0xff) == 0)
                return true;
            return PauseOptionalEnabled();

        case MotionCmd::ExtOut:
        case MotionCmd::I2C:
            return transfer.readMode != 0;

        case MotionCmd::Comment:
            return comment.subtype == 2;   // the message box waits for the operator

        case MotionCmd::Begin:
        case MotionCmd::End:
        case MotionCmd::Jog:
        case MotionCmd::Probe:
        case MotionCmd::Delay:
        case MotionCmd::SetPosition:
        case MotionCmd::Input:
        case MotionCmd::ExtIn:
        case MotionCmd::Aux:
        case MotionCmd::THC:
        case MotionCmd::WaitInput:
        case MotionCmd::MotionMode:
        case MotionCmd::Synchronize:
            return true;

        default:
            return false;
    }
}

bool MotionCmd::Data::SynchronisesEngine() const
{
    switch (type)
    {
        case MotionCmd::Synchronize:
        case MotionCmd::SetPosition:
        case MotionCmd::Input:
        case MotionCmd::ExtIn:
        case MotionCmd::Aux:
        case MotionCmd::THC:
        case MotionCmd::WaitInput:
        case MotionCmd::Pause:
            return true;
        case MotionCmd::I2C:
            return transfer.readMode != 0;
        case MotionCmd::Delay:
            return delay.syncAfter != 0 && delay.seconds > 0;
        case MotionCmd::Comment:
            return comment.subtype == 2;   // the message box waits for the operator
        default:
            return false;
    }
}

double MotionCmd::Data::GetSpeed() const
{
    return IsMove(*this) ? move.speed : 0.0;
}

double* MotionCmd::Data::GetPosition()
{
    if (IsMove(*this))
        return move.position;
    if (type == MotionCmd::Begin)
        return begin.position;
    return spare;
}

double* MotionCmd::Data::GetVelocityEnd()     { return IsMove(*this) ? move.velocityEnd : spare; }
double* MotionCmd::Data::GetVelocityMax()     { return IsMove(*this) ? move.velocityMax : spare; }
double* MotionCmd::Data::GetAccelerationMax() { return IsMove(*this) ? move.accelerationMax : spare; }
double* MotionCmd::Data::GetAngleToNext()     { return IsMove(*this) ? move.angleToNext : spare; }
double* MotionCmd::Data::GetDirStart()        { return IsMove(*this) ? move.dirStart : spare; }
double* MotionCmd::Data::GetDirEnd()          { return IsMove(*this) ? move.dirEnd : spare; }
double* MotionCmd::Data::GetRatio()           { return IsMove(*this) ? move.ratio : spare; }
double* MotionCmd::Data::GetCenter()          { return IsMove(*this) ? move.center : spare; }

double MotionCmd::Data::GetLengthMax() const
{
    if (!IsMove(*this))
        return 0.0;
    double t[3];
    GroupTotals(*this, t);
    return std::max({ t[0], t[1], t[2] });
}

double MotionCmd::Data::GetLengthMin() const
{
    if (!IsMove(*this))
        return 0.0;
    double t[3];
    GroupTotals(*this, t);
    return std::min({ t[0], t[1], t[2] });
}

int32_t MotionCmd::Data::GetPlane() const     { return IsMove(*this) ? move.plane : 0; }
double MotionCmd::Data::GetRadius() const     { return IsMove(*this) ? move.radius : 0.0; }
double MotionCmd::Data::GetAngle() const      { return IsMove(*this) ? move.angle : 0.0; }
double MotionCmd::Data::GetAngleStart() const { return IsMove(*this) ? move.angleStart : 0.0; }
double MotionCmd::Data::GetAngleEnd() const   { return IsMove(*this) ? move.angleEnd : 0.0; }
