package jvmtest;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * What the Java side of the integration test saw and what it answers: every
 * call into a bridge or activity method is recorded as "method(args)", text
 * methods answer what the test set for them ("" until set, null when set so),
 * and a method the test marked throws after recording its call.
 */
public final class CallLog {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> answers = new HashMap<>();
    private static final Set<String> throwing = new HashSet<>();

    private CallLog() {}

    /** Records a call; throws when the test marked the method. */
    public static synchronized void record(String method, String args) {
        calls.add(method + "(" + args + ")");
        if (throwing.contains(method)) throw new IllegalStateException(method + " fails on purpose");
    }

    /** Records a text method's call and returns its answer. */
    public static synchronized String answer(String method) {
        record(method, "");
        return answers.containsKey(method) ? answers.get(method) : "";
    }

    /** The calls since the last take, one a line, and forgets them. */
    public static synchronized String take() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static synchronized void setAnswer(String method, String answer) { answers.put(method, answer); }

    public static synchronized void setThrows(String method, boolean fails) {
        if (fails) throwing.add(method); else throwing.remove(method);
    }

    /** Forgets calls, answers and failures. */
    public static synchronized void reset() {
        calls.clear();
        answers.clear();
        throwing.clear();
    }
}
