// The browser's Element Timing attribute (React passes it through as is): the
// first paint of an element that carries it is recorded under its name, which
// is how start-up to a usable page is measured.
import 'react';

declare module 'react' {
  // The type parameter must match React's own declaration.
  interface HTMLAttributes<T> {
    elementtiming?: string;
  }
}
