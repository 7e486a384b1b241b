import { StrictMode, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { watchUnhandledQuotaErrors } from '../data/cacheProblem';
import { markTitleBarWindow } from '../workspace/frame/windowFrame';

export function mount(node: ReactNode): void {
  const element = document.getElementById('root');
  if (!element) throw new Error('The page has no #root element');
  // Before the first render, so content never starts under the title bar.
  markTitleBarWindow();
  watchUnhandledQuotaErrors(window);
  createRoot(element).render(<StrictMode>{node}</StrictMode>);
}
