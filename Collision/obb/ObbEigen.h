#pragma once
// Eigen decomposition of the symmetric 3 x 3 covariance matrices that orient the tree's boxes.

// Cyclic Jacobi rotations on the symmetric matrix a (left unchanged): vectors gets the unit
// eigenvectors as columns, values the matching eigenvalues. At most 50 sweeps; the first three
// rotate only elements above 0.2 x (sum of |off-diagonal|) / 9, and from the fifth on an element
// negligible against both diagonal entries is zeroed. Returns the sweep in which the off-diagonal
// sum reached 0, or 50 after writing "eigen: too many iterations in Jacobi transform (50)." to stderr.
int JacobiEigen(const double a[3][3], double vectors[3][3], double values[3]);

// JacobiEigen of c, then the column of the largest eigenvalue swapped into the first column, so the
// first axis of rotation follows the widest spread. Returns JacobiEigen's sweep count.
int EigenAndSort(double rotation[3][3], const double c[3][3]);
