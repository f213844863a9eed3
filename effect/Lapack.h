// Reference LAPACK routines used by the filter design (gfortran calling convention): every
// argument by pointer, matrices column by column, and one hidden length per character
// argument appended after all others, passed as 1.
#pragma once

#include <cstddef>

extern "C" {

// Minimum-norm least-squares solution of A x = B through the SVD of A (M x N).
void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
             const int* ldb, double* s, const double* rcond, int* rank, double* work,
             const int* lwork, int* info);

// Eigenvalues of a general N x N matrix, with optional balancing and condition numbers.
void dgeevx_(const char* balanc, const char* jobvl, const char* jobvr, const char* sense,
             const int* n, double* a, const int* lda, double* wr, double* wi, double* vl,
             const int* ldvl, double* vr, const int* ldvr, int* ilo, int* ihi, double* scale,
             double* abnrm, double* rconde, double* rcondv, double* work, const int* lwork,
             int* iwork, int* info, size_t balancLength, size_t jobvlLength,
             size_t jobvrLength, size_t senseLength);
}
