#pragma once

// SKARVELL_HAVE_LIBPQ: the build found libpq's header (the season's own
// files only).
#ifdef SKARVELL_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

namespace season {

#ifdef SKARVELL_HAVE_LIBPQ

// The libpq functions the league database calls.
#define SKARVELL_LIBPQ_FUNCTIONS(X)                                                                \
    X(PQconninfoParse)                                                                             \
    X(PQconninfoFree)                                                                              \
    X(PQconnectdbParams)                                                                           \
    X(PQstatus)                                                                                    \
    X(PQerrorMessage)                                                                              \
    X(PQfinish)                                                                                    \
    X(PQsendQuery)                                                                                 \
    X(PQsendQueryParams)                                                                           \
    X(PQisBusy)                                                                                    \
    X(PQconsumeInput)                                                                              \
    X(PQgetResult)                                                                                 \
    X(PQsocket)                                                                                    \
    X(PQresultStatus)                                                                              \
    X(PQresultErrorMessage)                                                                        \
    X(PQclear)                                                                                     \
    X(PQntuples)                                                                                   \
    X(PQgetvalue)                                                                                  \
    X(PQgetisnull)                                                                                 \
    X(PQunescapeBytea)                                                                             \
    X(PQfreemem)

// libpq, loaded at the first use of a league database rather than with the
// program: a reporter without a league never maps it (nor the libraries it
// pulls in: Kerberos, LDAP, OpenSSL). Only its header is used at build time.
struct LibPq {
#define SKARVELL_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
    SKARVELL_LIBPQ_FUNCTIONS(SKARVELL_LIBPQ_POINTER)
#undef SKARVELL_LIBPQ_POINTER
};

#else

struct LibPq {};

#endif

// The library, loaded at the first call; nullptr when the system has none
// (or this build has no PostgreSQL support).
[[nodiscard]] const LibPq* libPq();

} // namespace season
