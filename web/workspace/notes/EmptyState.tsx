import type { ReactNode } from 'react';

interface EmptyStateProps {
  title: string;
  text?: ReactNode;
  action?: ReactNode;
}

export function EmptyState({ title, text, action }: EmptyStateProps) {
  return (
    <div className="ws-empty">
      <h3 className="ws-empty-title">{title}</h3>
      {text ? <p className="muted ws-empty-text">{text}</p> : null}
      {action ?? null}
    </div>
  );
}
