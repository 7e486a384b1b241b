// The frame of every line icon: a 24-unit grid stroked in the text colour.
import type { ReactNode } from 'react';

export interface LineIconProps {
  size?: number;
  className?: string;
}

export function LineIcon({ children, size = 18, className }: LineIconProps & { children: ReactNode }) {
  return (
    <svg
      viewBox="0 0 24 24"
      width={size}
      height={size}
      className={className}
      fill="none"
      stroke="currentColor"
      strokeWidth="2"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}
