import { useState } from 'react';

interface DangerBoxProps {
  title: string;
  text: string;
  /** The first button, which asks for confirmation. */
  ask: string;
  /** The button that confirms. */
  confirm: string;
  onConfirm: () => void;
}

/** A drawer box for an action that cannot be undone: one press asks, the second acts. */
export function DangerBox({ title, text, ask, confirm, onConfirm }: DangerBoxProps) {
  const [confirming, setConfirming] = useState(false);
  return (
    <div className="ws-drawer-section ws-danger-box">
      <div className="ws-label">{title}</div>
      <p className="muted">{text}</p>
      {confirming ? (
        <div className="ws-form-buttons">
          <button type="button" className="btn btn-danger" onClick={onConfirm}>
            {confirm}
          </button>
          <button type="button" className="btn" onClick={() => setConfirming(false)}>
            Cancel
          </button>
        </div>
      ) : (
        <button type="button" className="btn btn-danger" onClick={() => setConfirming(true)}>
          {ask}
        </button>
      )}
    </div>
  );
}
