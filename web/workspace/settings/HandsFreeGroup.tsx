import { HANDS_FREE_ACTIONS, type HandsFreeAction, type HandsFreeHotkeys, type Settings } from '../../data/host';
import { HotkeyRecorder } from './HotkeyRecorder';
import { clashWarning, HANDS_FREE_LABELS } from './hotkeyClash';
import { HotkeyRow } from './HotkeyRow';

export interface HandsFreeGroupProps {
  settings: Settings;
  onChange: (handsFree: HandsFreeHotkeys) => void;
}

/** One recorder per hands-free action, each with a clear button and its clash warning. */
export function HandsFreeGroup({ settings, onChange }: HandsFreeGroupProps) {
  const assign = (action: HandsFreeAction, text: string) => onChange({ ...settings.handsFree, [action]: text });
  return (
    <div className="settings-group" role="group" aria-label="Hands-free">
      <h3 className="settings-group-title">Hands-free</h3>
      <p className="settings-hint">
        Act on the note on the overlay without leaving the game. These keys are taken only while the overlay is shown.
      </p>
      {HANDS_FREE_ACTIONS.map((action) => {
        const text = settings.handsFree?.[action] ?? '';
        const warning = clashWarning(settings, action);
        return (
          <HotkeyRow key={action} label={HANDS_FREE_LABELS[action]} hint={warning} warning={warning !== null}>
            <span className="settings-hotkey-pair">
              <HotkeyRecorder value={text} onChange={(next) => assign(action, next)} />
              <button
                type="button"
                className="btn"
                aria-label={`Clear ${HANDS_FREE_LABELS[action]}`}
                disabled={!text}
                onClick={() => assign(action, '')}
              >
                Clear
              </button>
            </span>
          </HotkeyRow>
        );
      })}
    </div>
  );
}
