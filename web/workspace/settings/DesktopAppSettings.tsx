import { useEffect, useRef, useState } from 'react';
import { hostBridge, type Settings } from '../../data/host';
import { HandsFreeGroup } from './HandsFreeGroup';
import { HotkeyRecorder } from './HotkeyRecorder';
import { HotkeyRow } from './HotkeyRow';
import { MonitorIcon } from './icons';
import { SettingsSection } from './SettingsSection';

const SAVED_FOR_MS = 1500;

/** A host error as sent (plain text), or the message of anything else. */
function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** The host shell's own settings: the hotkeys and auto-show. Only inside the desktop app. */
export function DesktopAppSettings() {
  const [saved, setSaved] = useState<Settings | null>(null);
  const [working, setWorking] = useState<Settings | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [justSaved, setJustSaved] = useState(false);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    hostBridge.getSettings().then(
      (settings) => {
        if (!mounted.current) return;
        setSaved(settings);
        setWorking(settings);
      },
      () => {},
    );
    return () => {
      mounted.current = false;
      clearTimeout(savedTimer.current);
    };
  }, []);

  if (!saved || !working) return null;

  // Compared as JSON text: a value changed and changed back by hand is not a change.
  const changed = JSON.stringify(working) !== JSON.stringify(saved);
  const edit = (patch: Partial<Settings>) => setWorking({ ...working, ...patch });

  const save = () => {
    setError(null);
    hostBridge.setSettings(working).then(
      (stored) => {
        if (!mounted.current) return;
        setSaved(stored);
        setWorking(stored);
        setJustSaved(true);
        clearTimeout(savedTimer.current);
        savedTimer.current = setTimeout(() => setJustSaved(false), SAVED_FOR_MS);
      },
      (failure: unknown) => {
        if (mounted.current) setError(errorText(failure));
      },
    );
  };

  return (
    <SettingsSection icon={<MonitorIcon />} title="Desktop app">
      <HotkeyRow label="Show / hide overlay" hint="Works while the game has focus">
        <HotkeyRecorder value={working.toggleHotkey} onChange={(toggleHotkey) => edit({ toggleHotkey })} />
      </HotkeyRow>
      <HotkeyRow label="Lock / unlock overlay" hint="Locked = clicks go through to the game">
        <HotkeyRecorder value={working.lockHotkey} onChange={(lockHotkey) => edit({ lockHotkey })} />
      </HotkeyRow>
      <label className="settings-row settings-check">
        <span className="settings-row-text">
          <span className="settings-row-label">Show the overlay when a game starts</span>
          <span className="settings-hint">And hide it again when the game closes</span>
        </span>
        <input
          type="checkbox"
          checked={working.autoShow}
          onChange={(event) => edit({ autoShow: event.target.checked })}
        />
      </label>
      <HandsFreeGroup settings={working} onChange={(handsFree) => edit({ handsFree })} />
      <p className="settings-note">
        Run games in <strong>Borderless Windowed</strong> mode: exclusive fullscreen hides every overlay window. Closing
        the Tavrel window keeps it running in the tray, so detection and hotkeys keep working. Quit from the tray icon.
      </p>
      {error && (
        <p className="settings-error" role="alert">
          {error}
        </p>
      )}
      <div className="settings-actions">
        <button type="button" className="btn btn-primary" disabled={!changed} onClick={save}>
          {justSaved ? 'Saved' : 'Save'}
        </button>
        {changed && (
          <button type="button" className="btn" onClick={() => setWorking(saved)}>
            Undo changes
          </button>
        )}
      </div>
    </SettingsSection>
  );
}
